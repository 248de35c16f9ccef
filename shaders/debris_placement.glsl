// Where a piece lands on the screen and how far from its centre it can reach, shared by the
// drawing of each piece and the rectangle it is drawn in.
uniform float lastDt;
uniform float aspect;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;
uniform float mFlutW;
uniform float mLife;
uniform float mQuant;
uniform int mShape;
// pieceShape and the shapes' names (kShapeDrop) are defined in front of the program:
// pieceShape is mShape, or a constant for a program built for one shape, which the software
// renderer runs much faster (it runs every branch).

const float DCAM = 2.0;  // camera distance, picture heights

struct Placement
{
	float persp;
	vec2 cp;
	vec2 vP;
	float spd;
	float sz0;
	float ext;
};

Placement place( vec4 S0, vec4 S2, vec4 S3 )
{
	Placement p;
	vec2 C = vec2( aspect * 0.5, 0.5 );
	p.persp = DCAM / max( DCAM + S3.x, 0.35 );  // nearer pieces are bigger
	p.cp = C + ( vec2( S0.x * aspect, S0.y ) - C ) * p.persp;
	p.vP = vec2( S0.z * aspect, S0.w ) * p.persp;
	p.spd = length( p.vP );
	p.sz0 = S2.x * p.persp;
	p.ext = p.sz0 * ( 1.0 + mStretch * p.spd * 8.0 ) * ( 1.0 + mExpand ) * 1.7 + mFlutA * 0.2 + p.spd * lastDt * 1.5;
	return p;
}

// The floor contact shadow of a living piece below 0.2 picture heights: largest of the shadows
// in floorShadow. Below 0.0005 it cannot show.
float floorShadowAt( vec2 P, Placement pl, vec4 S0, vec4 S1 )
{
	float hgt = S0.y - 0.03;
	vec2 sp = vec2( P.x - pl.cp.x, ( P.y - 0.03 ) * 5.0 );
	return exp( -dot( sp, sp ) / max( pl.sz0 * pl.sz0 * 2.0, 1e-6 ) ) * exp( -max( hgt, 0.0 ) * 12.0 ) * 0.5 *
	       ( S1.x >= 0.001 ? 1.0 : 0.0 );
}

// What the drawing derives from a piece's life and speed, and a reach far tighter than `ext`:
// beyond `radius` from `centre` every shape, with the blur it fades into, covers at most the
// 0.001 that the drawing skips. Shape radii are in piece sizes.
struct Extent
{
	float age;
	float endB;      // 0 until the last half of the life, then rising to 1
	float sz;
	vec2 fl;         // flutter
	float blurLen;
	vec2 centre;
	float radius;
	float blobRadius;  // in sizes: where the end-of-life blob falls below 0.0005
};

float shapeRadius()
{
	if( pieceShape == kShapeChip ) return 0.94;     // the wavy outline's largest radius
	if( pieceShape == kShapePolygon ) return 0.82;
	if( pieceShape == kShapeLeaf ) return 1.09;     // tip, or the widest half-width beside the midrib
	if( pieceShape == kShapeCloud ) return 1.95;    // where the three lobes fall below 0.0005
	if( pieceShape == kShapeGrain ) return 1.0;
	if( pieceShape == kShapeBlock ) return 0.99;    // corner of the 0.7 square
	return 1e4;                                     // the star's halo: only `ext` bounds it
}

// How far a drop and a streak reach along their travel, in sizes: they stretch with their speed.
float dropLength( float spd, float blurLen )
{
	return 1.0 + mStretch * spd * 8.0 + blurLen;
}

float streakLength( float spd, float blurLen )
{
	return 1.0 + mStretch * spd * 14.0 + blurLen;
}

Extent extent( Placement pl, vec4 S1, vec4 S2 )
{
	Extent x;
	float life = S1.x;
	float ph = S2.y;
	x.age = ( 1.0 - life ) * mLife;
	x.endB = 1.0 - smoothstep( 0.0, 0.5, life );
	x.sz = pl.sz0 * ( 1.0 + mExpand * ( 1.0 - life ) ) * ( 1.0 + 0.35 * x.endB );
	x.fl = vec2( mFlutA / max( mFlutW, 1e-3 ) * sin( mFlutW * x.age + ph ), 0.0 ) * pl.persp;
	x.blurLen = pl.spd * lastDt * 0.5 / max( x.sz, 1e-4 );

	// The end-of-life blob adds at most k * exp( -1.6 r^2 ); both it and the shape's own tail
	// are held to 0.0005.
	float k = 0.85 * 0.35 * x.endB * ( 1.0 - 0.85 * x.endB ) * smoothstep( 0.0, 0.3, life );
	float rBlob = k > 0.0005 ? sqrt( log( k / 0.0005 ) / 1.6 ) : 0.0;
	x.blobRadius = rBlob;
	float r;
	if( mQuant > 0.5 )
	{
		float q = max( x.sz, 0.004 );
		x.centre = ( floor( pl.cp / q ) + 0.5 ) * q;
		r = max( shapeRadius(), rBlob );
	}
	else
	{
		x.centre = pl.cp + x.fl;
		if( pieceShape == kShapeDrop )
			r = max( dropLength( pl.spd, x.blurLen ), rBlob );
		else if( pieceShape == kShapeStreak )
		{
			float len = streakLength( pl.spd, x.blurLen );
			r = max( sqrt( len * len + 1.27 ), rBlob );  // |q.y| of 1.127 leaves exp( -6 q.y^2 ) at 0.0005
		}
		else
			r = max( shapeRadius(), rBlob ) * ( 1.0 + x.blurLen );  // undoes the motion-blur squeeze
	}
	x.radius = r * x.sz * 1.01 + 1e-4;
	return x;
}
