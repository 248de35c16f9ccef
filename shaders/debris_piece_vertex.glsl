// Each living piece as a rectangle over where it can show, drawn in piece order: the first 96
// instances cover the pieces' reach, the next 96 their floor shadows. A dead piece, or a shadow
// too faint to show, gives four equal corners: no area. No vertex buffer.
flat out int piece;
flat out int shadowOnly;
out vec2 uv;

// Below this a floor shadow cannot show.
const float kFaintShadow = 0.0005;
// Covers the rounding between the rectangle and the fragments' own tests, in picture heights.
const float kMargin = 1e-3;

// The rectangle's sides; lo and hi are along them from origin. Upright unless fitStreak turns it.
vec2 origin = vec2( 0.0 );
mat2 sides = mat2( 1.0 );

// A streak shows behind its travel for its length and ahead of it for 0.3 of that, and across
// it while exp( -6 q.y^2 ) stays above 0.0005; the end-of-life blob around its centre. Fast
// streaks are long and thin: a rectangle along the travel is far smaller than the upright one.
void fitStreak( Placement pl, Extent ex, inout vec2 lo, inout vec2 hi )
{
	float len = streakLength( pl.spd, ex.blurLen );
	float across = max( 1.127, ex.blobRadius );
	vec2 alongLo = -vec2( max( len, ex.blobRadius ), across ) * ex.sz * 1.01 - 1e-4;
	vec2 alongHi = vec2( max( 0.3 * len, ex.blobRadius ), across ) * ex.sz * 1.01 + 1e-4;
	vec2 upright = hi - lo;
	vec2 turned = alongHi - alongLo;
	if( all( lessThan( lo, hi ) ) && turned.x * turned.y < upright.x * upright.y )
	{
		vec2 e = pl.spd > 1e-4 ? pl.vP / pl.spd : vec2( 0.0, 1.0 );  // as the streak takes its travel
		origin = ex.centre;
		sides = mat2( e, vec2( -e.y, e.x ) );
		lo = alongLo;
		hi = alongHi;
	}
}

void main()
{
	piece = gl_InstanceID % kPieceCount;
	shadowOnly = gl_InstanceID / kPieceCount;
	vec4 S0 = texelFetch( s0Tex, ivec2( piece, 0 ), 0 );
	vec4 S1 = texelFetch( s1Tex, ivec2( piece, 0 ), 0 );
	vec4 S2 = texelFetch( s2Tex, ivec2( piece, 0 ), 0 );
	Placement pl = place( S0, S2, texelFetch( s3Tex, ivec2( piece, 0 ), 0 ) );
	bool shows;
	vec2 lo;
	vec2 hi;
	if( shadowOnly != 0 )
	{
		// Where the shadow's Gaussian stays above the faint limit, below the floor band's top.
		float hgt = S0.y - 0.03;
		float spread = max( pl.sz0 * pl.sz0 * 2.0, 1e-6 ) * ( log( 0.5 / kFaintShadow ) - 12.0 * max( hgt, 0.0 ) );
		float r = sqrt( max( spread, 0.0 ) );
		shows = S1.x >= 0.001 && hgt < 0.2 && spread > 0.0;
		lo = vec2( pl.cp.x - r, 0.03 - r / 5.0 );
		hi = vec2( pl.cp.x + r, min( 0.03 + r / 5.0, 0.08 ) );
	}
	else
	{
		Extent ex = extent( pl, S1, S2 );
		shows = S1.x > 0.0;
		lo = max( pl.cp - pl.ext, ex.centre - ex.radius );
		hi = min( pl.cp + pl.ext, ex.centre + ex.radius );
		if( pieceShape == kShapeStreak && mQuant <= 0.5 )
			fitStreak( pl, ex, lo, hi );
	}
	lo -= kMargin;
	hi += kMargin;
	vec2 corner = vec2( float( gl_VertexID & 1 ), float( gl_VertexID >> 1 ) );  // a triangle strip
	vec2 p = origin + sides * mix( lo, hi, corner );
	uv = vec2( p.x / aspect, p.y );
	shows = shows && all( lessThan( lo, hi ) );
	gl_Position = shows ? vec4( uv * 2.0 - 1.0, 0.0, 1.0 ) : vec4( -2.0, -2.0, 0.0, 1.0 );
}
