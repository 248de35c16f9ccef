// Where a piece lands on the screen and how far from its centre it can reach, shared by the
// drawing and the tile binning.
uniform float lastDt;
uniform float aspect;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;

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
