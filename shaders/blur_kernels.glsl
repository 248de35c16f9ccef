// The mask field's two Gaussian kernels along one axis: small (sigma 2 texels, 9 taps) and wide
// (sigma 12 texels, 15 taps spaced 3 texels apart). Across the rows both read the coverage;
// down the columns they blur what the first pass wrote, the small and the wide blur. Every
// source holds one value per texel as stored (after float_bits.glsl).
uniform sampler2D src;       // the coverage, or the small blur
uniform sampler2D wideSrc;   // down the columns: the wide blur

// Every tap lies on a texel centre, clamped to the edge.
float tap( sampler2D source, ivec2 q, ivec2 last )
{
	return fromStored( source, clamp( q, ivec2( 0 ), last ) );
}

// Returns (small, wide) at this texel. Across the rows the taps both kernels share (0 and 3
// texels to each side) are fetched once.
vec2 blurred( bool vertical )
{
	ivec2 axis = vertical ? ivec2( 0, 1 ) : ivec2( 1, 0 );
	ivec2 p = ivec2( gl_FragCoord.xy );
	ivec2 last = textureSize( src, 0 ) - 1;
	float near[9];
	float small = 0.0;
	float smallW = 0.0;
	for( int i = -4; i <= 4; ++i )
	{
		float w = exp( -float( i * i ) / 8.0 );
		float t = tap( src, p + i * axis, last );
		near[i + 4] = t;
		small += w * t;
		smallW += w;
	}
	float wide = 0.0;
	float wideW = 0.0;
	for( int i = -7; i <= 7; ++i )
	{
		float w = exp( -float( i * i ) / 32.0 );
		ivec2 q = p + 3 * i * axis;
		float t = vertical ? tap( wideSrc, q, last ) : abs( i ) <= 1 ? near[4 + 3 * i] : tap( src, q, last );
		wide += w * t;
		wideW += w;
	}
	return vec2( small / smallW, wide / wideW );
}
