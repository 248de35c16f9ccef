// Two texels per 16 x 16 tile of the output, each 96 bits: in the lower half of the target the
// pieces that can reach a pixel of the tile, in the upper half those that only cast a floor
// shadow into it that can show.
uniform vec2 outputSize;  // the host viewport, pixels
uniform float tileSize;
uniform float tileRows;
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
	vec2 tile = floor( gl_FragCoord.xy );
	bool shadowHalf = tile.y >= tileRows;
	tile.y -= shadowHalf ? tileRows : 0.0;
	vec2 firstPixel = tile * tileSize;
	vec2 lastPixel = min( firstPixel + tileSize - 1.0, outputSize - 1.0 );
	vec2 uvMin = ( firstPixel + 0.5 ) / outputSize;
	vec2 uvMax = ( lastPixel + 0.5 ) / outputSize;
	pMin = vec2( uvMin.x * aspect, uvMin.y );
	pMax = vec2( uvMax.x * aspect, uvMax.y );
	// The floor band starts at the bottom of the picture.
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
		bool wanted;
		if( shadowHalf )
		{
			// The nearest point of the tile to the shadow's centre gives its largest value there.
			vec2 nearest = clamp( vec2( pl.cp.x, 0.03 ), pMin, pMax );
			wanted = !reaches && floorBand && S0.y - 0.03 < 0.2 && floorShadowAt( nearest, pl, S0, S1 ) > 0.0005;
		}
		else
			wanted = reaches;
		if( wanted )
			bits[i / 32] |= 1u << uint( i % 32 );
	}
	pieceBits = uvec4( bits, 0u );
}
