// What the mask and the motion field take from the frame's input: four filtered taps in a
// 2 x 2 pattern inside the field texel, read once for both (after float_bits.glsl and
// picture_read.glsl).
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;   // 0 alpha, 1 luma key, 2 whole picture
uniform float lumaKey;
in vec2 uv;

// The 2 x 2 pattern, in offsets of a quarter texel.
const vec2 kTaps[4] = vec2[4]( vec2( -1.0, -1.0 ), vec2( 1.0, -1.0 ), vec2( -1.0, 1.0 ), vec2( 1.0, 1.0 ) );

struct InputTaps
{
	vec4 mask;           // coverage by the mask source, 0, 0, premultiplied luma
	float colourLuma;    // luma of the premultiplied colour: transparent areas count as dark
};

InputTaps readInputTaps()
{
	vec2 o = fieldTexel / 4.0;
	int mode = int( maskMode + 0.5 );
	float m = 0.0;
	float l = 0.0;
	float Lc = 0.0;
	for( int k = 0; k < 4; ++k )
	{
		vec4 c = fxPictureAt( inputTexture, maxUV, uv + kTaps[k] * o );
		vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
		float y = dot( s, vec3( 0.299, 0.587, 0.114 ) );
		float cover = c.a;
		if( mode == 1 )
			cover = c.a < 1e-4 ? 0.0 : smoothstep( lumaKey - 0.04, lumaKey + 0.04, y );
		else if( mode == 2 )
			cover = 1.0;
		m += cover;
		l += y * c.a;
		Lc += dot( c.rgb, vec3( 0.299, 0.587, 0.114 ) );
	}
	return InputTaps( vec4( m / 4.0, 0.0, 0.0, l / 4.0 ), Lc / 4.0 );
}

// The coverage as the blur across the rows reads it.
vec4 storedCoverage( InputTaps taps )
{
	return storedHalf( taps.mask.r );
}
