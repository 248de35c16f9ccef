#version 410 core
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;   // least fraction moved per frame
uniform float warm;   // 0 while the previous field is not valid yet
in vec2 uv;
out vec4 fragColor;

void main()
{
	vec4 c = texture( curTex, uv );
	vec4 p = texture( prevTex, uv );
	// Large changes are followed at once, small ones ease in at the floor rate.
	vec4 f = clamp( amin + smoothstep( 0.06, 0.35, abs( c - p ) ), 0.0, 1.0 );
	fragColor = warm > 0.5 ? p + ( c - p ) * f : c;
}
