#version 410 core
// The mask field's two Gaussian kernels along one axis: small (sigma 2 texels, 9 taps) and wide
// (sigma 12 texels, 15 taps spaced 3 texels apart). Across the rows they read r; down the
// columns they blur on what the first pass wrote, g and b.
uniform sampler2D src;

// Every tap lies on a texel centre, where the filtered read is the texel itself: fetching it
// unfiltered, clamped to the edge like the sampler, gives the same value for a quarter of the
// work. The taps both kernels share (0 and 3 texels to each side) are fetched once.
// Returns (r, small, wide, a) of the source texel.
vec4 blurred( bool vertical )
{
	ivec2 axis = vertical ? ivec2( 0, 1 ) : ivec2( 1, 0 );
	ivec2 p = ivec2( gl_FragCoord.xy );
	ivec2 last = textureSize( src, 0 ) - 1;
	vec4 near[9];
	float small = 0.0;
	float smallW = 0.0;
	for( int i = -4; i <= 4; ++i )
	{
		float w = exp( -float( i * i ) / 8.0 );
		vec4 t = texelFetch( src, clamp( p + i * axis, ivec2( 0 ), last ), 0 );
		near[i + 4] = t;
		small += w * ( vertical ? t.g : t.r );
		smallW += w;
	}
	float wide = 0.0;
	float wideW = 0.0;
	for( int i = -7; i <= 7; ++i )
	{
		float w = exp( -float( i * i ) / 32.0 );
		vec4 t = abs( i ) <= 1 ? near[4 + 3 * i] : texelFetch( src, clamp( p + 3 * i * axis, ivec2( 0 ), last ), 0 );
		wide += w * ( vertical ? t.b : t.r );
		wideW += w;
	}
	vec4 c = near[4];
	return vec4( c.r, small / smallW, wide / wideW, c.a );
}
