// The effect's picture scaled to the output, with the pieces' layers over and under it.
uniform sampler2D fxTex;  // the effect's picture at the working size
uniform sampler2D frontTex;
uniform sampler2D backTex;
uniform sampler2D glowFrontTex;  // a: the floor shadow
uniform sampler2D glowBackTex;
uniform vec2 viewOrigin;  // the host viewport's corner in the framebuffer
in vec2 uv;
out vec4 fragColor;

void main()
{
	ivec2 texel = ivec2( gl_FragCoord.xy - viewOrigin );
	vec4 glowFront = texelFetch( glowFrontTex, texel, 0 );
	fragColor = composeLayers( texture( fxTex, uv ), texelFetch( frontTex, texel, 0 ), texelFetch( backTex, texel, 0 ),
	                           glowFront.rgb, texelFetch( glowBackTex, texel, 0 ).rgb, glowFront.a );
}
