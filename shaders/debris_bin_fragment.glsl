// One texel per 16 x 16 tile of the output: bit i of the 96 is set when piece i can reach a
// pixel of the tile, or can cast its floor shadow into it.
uniform vec2 outputSize;  // the host viewport, pixels
uniform float tileSize;
out uvec4 pieceBits;

// Covers the rounding between this test and the drawing's own per-pixel one.
const float kReachMargin = 1e-3;

void main()
{
	vec2 firstPixel = floor( gl_FragCoord.xy ) * tileSize;
	vec2 lastPixel = min( firstPixel + tileSize - 1.0, outputSize - 1.0 );
	vec2 uvMin = ( firstPixel + 0.5 ) / outputSize;
	vec2 uvMax = ( lastPixel + 0.5 ) / outputSize;
	vec2 pMin = vec2( uvMin.x * aspect, uvMin.y );
	vec2 pMax = vec2( uvMax.x * aspect, uvMax.y );
	bool floorBand = uvMin.y < 0.08 + kReachMargin;

	uvec3 bits = uvec3( 0u );
	for( int i = 0; i < 96; ++i )
	{
		vec4 S1 = texelFetch( s1Tex, ivec2( i, 0 ), 0 );
		if( S1.x <= 0.0 )
			continue;
		vec4 S0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
		Placement pl = place( S0, texelFetch( s2Tex, ivec2( i, 0 ), 0 ), texelFetch( s3Tex, ivec2( i, 0 ), 0 ) );
		vec2 outside = max( max( pMin - pl.cp, pl.cp - pMax ), vec2( 0.0 ) );
		bool reaches = length( outside ) <= pl.ext + kReachMargin;
		bool shadows = floorBand && S0.y - 0.03 < 0.2;
		if( reaches || shadows )
			bits[i / 32] |= 1u << uint( i % 32 );
	}
	pieceBits = uvec4( bits, 0u );
}
