// One texel per 16 x 16 tile of the output: bit i of the 96 is set when piece i can reach a
// pixel of the tile, or can cast its floor shadow into it.
uniform vec2 outputSize;  // the host viewport, pixels
uniform float tileSize;
out uvec4 pieceBits;

// Covers the rounding between this test and the drawing's own per-pixel one.
const float kReachMargin = 1e-3;

vec2 pMin;
vec2 pMax;

float distanceTo( vec2 p )
{
	return length( max( max( pMin - p, p - pMax ), vec2( 0.0 ) ) );
}

void main()
{
	vec2 firstPixel = floor( gl_FragCoord.xy ) * tileSize;
	vec2 lastPixel = min( firstPixel + tileSize - 1.0, outputSize - 1.0 );
	vec2 uvMin = ( firstPixel + 0.5 ) / outputSize;
	vec2 uvMax = ( lastPixel + 0.5 ) / outputSize;
	pMin = vec2( uvMin.x * aspect, uvMin.y );
	pMax = vec2( uvMax.x * aspect, uvMax.y );
	bool floorBand = uvMin.y < 0.08 + kReachMargin;

	uvec3 bits = uvec3( 0u );
	for( int i = 0; i < 96; ++i )
	{
		vec4 S1 = texelFetch( s1Tex, ivec2( i, 0 ), 0 );
		if( S1.x <= 0.0 )
			continue;
		vec4 S0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
		vec4 S2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
		Placement pl = place( S0, S2, texelFetch( s3Tex, ivec2( i, 0 ), 0 ) );
		Extent ex = extent( pl, S1, S2 );
		bool reaches = distanceTo( pl.cp ) <= pl.ext + kReachMargin && distanceTo( ex.centre ) <= ex.radius + kReachMargin;
		bool shadows = floorBand && S0.y - 0.03 < 0.2;
		if( reaches || shadows )
			bits[i / 32] |= 1u << uint( i % 32 );
	}
	pieceBits = uvec4( bits, 0u );
}
