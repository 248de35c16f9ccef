// The input's alpha eased over time, over the picture only (after picture_read.glsl).
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform sampler2D prevTex;
uniform float amin;   // least fraction moved per frame
uniform float warm;   // 0 while the previous frame is not valid yet
in vec2 uv;
out vec4 fragColor;

void main()
{
	vec4 c = fxPictureAt( inputTexture, maxUV, uv );
	vec4 p = texture( prevTex, uv );
	float k = clamp( amin + smoothstep( 0.1, 0.45, abs( c.a - p.a ) ), 0.0, 1.0 );
	float alpha = warm > 0.5 ? p.a + ( c.a - p.a ) * k : c.a;
	// A fading key keeps the colour it had while clearly inside. Before the previous
	// frame is valid its content is undefined, so it is not used then.
	vec3 s = vec3( 0.0 );
	if( c.a > 0.02 )
		s = c.rgb / c.a;
	else if( warm > 0.5 && p.a > 1e-3 )
		s = p.rgb / p.a;
	fragColor = vec4( s * alpha, alpha );
}
