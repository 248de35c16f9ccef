#version 410 core
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;   // least fraction moved per frame
uniform float warm;   // 0 while the previous field is not valid yet
out vec4 fragColor;

void main()
{
	// Both fields have this pass's size: the texel itself, without filtering work.
	ivec2 p = ivec2( gl_FragCoord.xy );
	vec4 c = texelFetch( curTex, p, 0 );
	vec4 prev = texelFetch( prevTex, p, 0 );
	// Large changes are followed at once, small ones ease in at the floor rate.
	vec4 f = clamp( amin + smoothstep( 0.06, 0.35, abs( c - prev ) ), 0.0, 1.0 );
	fragColor = warm > 0.5 ? prev + ( c - prev ) * f : c;
}
