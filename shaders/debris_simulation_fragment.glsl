// One step of every debris piece, writing its four state vectors at once.
uniform sampler2D fxTex;      // this frame's effect picture
uniform sampler2D physTex;    // rg body velocity
uniform sampler2D fieldTex;   // r coverage, g small blur, b wide blur
uniform sampler2D motionTex;  // r fresh motion
uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float aspect;
uniform float mG;
uniform float mTau;
uniform float mInherit;
uniform float mPop;
uniform float mSpin;
uniform float mLife;
uniform float mSizeMin;
uniform float mSizeMax;
uniform float mSpawn;
uniform float mDrip;
uniform float mTurb;
uniform float mSizeBy;
uniform float mRest;
uniform float mFric;
uniform float mCollide;
uniform float mFloor;
layout( location = 0 ) out vec4 s0Out;  // the four state vectors of the piece
layout( location = 1 ) out vec4 s1Out;
layout( location = 2 ) out vec4 s2Out;
layout( location = 3 ) out vec4 s3Out;

// Gradient of the wide blur by central differences, in uv.
vec2 wideGradient( vec2 p )
{
	const vec2 dx = vec2( 0.004, 0.0 );
	const vec2 dy = vec2( 0.0, 0.004 );
	return vec2( texture( fieldTex, p + dx ).b - texture( fieldTex, p - dx ).b,
	             texture( fieldTex, p + dy ).b - texture( fieldTex, p - dy ).b );
}

// A piece's state as the four state vectors hold it.
struct Piece
{
	vec2 pos;
	vec2 vel;
	float life;
	float grav;
	float ang;
	float spin;
	float size;
	float sd;
	float spawned;  // 1 in the step of its birth
	float lifeS;    // its share of the material's life
	float z;
	float vz;
	float tilt;
	float tspd;
};

Piece readPiece( int id )
{
	vec4 S0 = texelFetch( s0Tex, ivec2( id, 0 ), 0 );
	vec4 S1 = texelFetch( s1Tex, ivec2( id, 0 ), 0 );
	vec4 S2 = texelFetch( s2Tex, ivec2( id, 0 ), 0 );
	vec4 S3 = texelFetch( s3Tex, ivec2( id, 0 ), 0 );
	return Piece( S0.xy, S0.zw, S1.x, S1.y, S1.z, S1.w, S2.x, S2.y, 0.0, S2.w <= 0.1 ? 1.0 : S2.w, S3.x, S3.y, S3.z,
	              S3.w );
}

float middleSize()
{
	return ( mSizeMin + mSizeMax ) * 0.5;
}

// Drag and gravity solved exactly, so the path does not depend on the frame rate, and the
// random walk. Returns the drag's decay over the step.
float fly( inout Piece p, float i )
{
	float tau = mTau * clamp( p.size / max( middleSize(), 1e-4 ), 0.35, 2.8 );
	float k = exp( -dt / tau );
	vec2 gv = vec2( 0.0, -p.grav * tau );
	vec2 V = p.vel;
	p.vel = gv + ( V - gv ) * k;
	p.pos = p.pos + gv * dt + ( V - gv ) * tau * ( 1.0 - k );
	p.vel += ( vec2( h21( vec2( i, seed ) ), h21( vec2( seed, i + 5.0 ) ) ) - 0.5 ) * mTurb *
	         vec2( 1.0 / aspect, 1.0 ) * sqrt( dt ) * 4.0;
	return k;
}

// Inside the body: bounces off its surface, which moves with the body, and is pushed back out.
void hitBody( inout Piece p )
{
	vec2 gn = wideGradient( p.pos );
	vec2 gP = vec2( gn.x / aspect, gn.y );
	if( length( gP ) > 1e-6 )
	{
		vec2 n = -gP / length( gP );
		vec2 vP = vec2( p.vel.x * aspect, p.vel.y );
		vec2 bP = texture( physTex, p.pos ).rg * kBodyVelocityScale;
		bP.x *= aspect;
		vec2 vr = vP - bP;
		float vn = dot( vr, n );
		if( vn < 0.0 )
		{
			vec2 vt = vr - vn * n;
			float r = mRest * mCollide;
			float fr = mFric * mCollide;
			vr = -r * vn * n + vt * ( 1.0 - fr );
			p.spin += ( vt.x * n.y - vt.y * n.x ) * 40.0 * fr;  // grazing hits tumble
			p.tspd += abs( vn ) * 6.0 * fr;
			p.vel = vec2( ( bP + vr ).x / aspect, ( bP + vr ).y );
		}
		float g = texture( fieldTex, p.pos ).g;
		float pen = max( ( g - 0.5 ) * 0.03, 0.0 ) + 0.004;
		p.pos += vec2( n.x / aspect, n.y ) * pen * mCollide;
	}
}

// Below the floor: bounces until it settles, slides to a stop and lies down flat.
void hitFloor( inout Piece p )
{
	float fy = 0.03 + p.size * 0.5;
	if( p.pos.y < fy )
	{
		p.pos.y = fy;
		if( p.vel.y < 0.0 )
		{
			p.vel.y = -p.vel.y * mRest;
			if( p.vel.y < 0.06 )
				p.vel.y = 0.0;  // settles
			p.vel.x *= 1.0 - mFric * 0.7;
			p.spin *= 0.4;
			p.tspd *= 0.3;
		}
		p.vel.x *= exp( -dt * 6.0 * mFric );
		float lying = floor( p.tilt / 3.14159 + 0.5 ) * 3.14159;
		p.tilt = mix( p.tilt, lying, 0.25 );  // lies down flat
	}
}

// Past a side of the frame: bounces back in.
void hitSides( inout Piece p )
{
	if( p.pos.x < 0.0 && p.vel.x < 0.0 )
	{
		p.pos.x = 0.0;
		p.vel.x = -p.vel.x * mRest;
	}
	if( p.pos.x > 1.0 && p.vel.x > 0.0 )
	{
		p.pos.x = 1.0;
		p.vel.x = -p.vel.x * mRest;
	}
}

// Depth, turn and tilt go on, slowed by the air; `k` is the drag's decay over the step.
void turn( inout Piece p, float k )
{
	p.vz *= k;
	p.z = clamp( p.z + p.vz * dt, -1.1, 3.0 );
	p.ang += p.spin * dt;
	p.spin *= exp( -dt / 1.5 );
	p.tilt += p.tspd * dt;
	p.tspd *= exp( -dt / 2.0 );
}

// Life runs out with time, and at once far outside the picture.
void growOlder( inout Piece p )
{
	p.life -= dt / ( mLife * p.lifeS );
	if( p.pos.x < -0.2 || p.pos.x > 1.2 || p.pos.y < -0.2 || p.pos.y > 1.35 )
		p.life = 0.0;
}

// Where a piece can break off, and how the body moves there.
struct Birthplace
{
	vec2 c;
	vec2 bv;     // the body's velocity
	float spd;   // its speed in picture heights
	vec2 nout;   // the outline's outward normal
	bool drip;   // a still, downward-facing edge of a dripping material
};

// Try k of piece i: a random spot, taken where it lies on the outline of the picture's subject
// and moves fast enough, or drips.
bool birthplace( float i, float k, out Birthplace b )
{
	b.c = vec2( h21( vec2( i * 1.37 + k, seed * 1.1 ) ), h21( vec2( k * 2.11 + i, seed * 1.7 + 3.0 ) ) );
	b.bv = texture( physTex, b.c ).rg * kBodyVelocityScale;
	b.spd = length( vec2( b.bv.x * aspect, b.bv.y ) );
	float edge = 1.0 - abs( texture( fieldTex, b.c ).b - 0.5 ) * 2.0;
	float mot = useMotion > 0.5 ? texture( motionTex, b.c ).r : 1.0;
	if( edge < 0.35 || mot < 0.3 || texture( fxTex, b.c ).a < 0.6 )
		return false;
	vec2 gn = wideGradient( b.c );
	b.nout = length( gn ) > 1e-5 ? -gn / length( gn ) : vec2( 0.0 );
	b.drip = mDrip > 0.0 && b.nout.y < -0.55 && b.spd < 0.15;
	if( b.spd < 0.15 && !b.drip )
		return false;
	if( b.drip && h21( vec2( i + 3.0, seed * 2.3 ) ) > 0.25 )
		return false;
	return true;
}

// A new piece at the birthplace: thrown off with the body's momentum, or dripping, with its
// own size, spin and share of the life.
void beBorn( inout Piece p, float i, Birthplace b )
{
	vec4 hh = vec4( h21( vec2( i, seed + 7.0 ) ), h21( vec2( i + 9.0, seed ) ), h21( vec2( seed, i * 3.0 ) ),
	                h21( vec2( seed * 0.7, i + 11.0 ) ) );
	float strong = smoothstep( 0.15, 1.2, b.spd );
	p.pos = b.c;
	p.z = 0.0;
	p.life = 1.0;
	p.ang = 0.0;
	p.tilt = 0.0;
	vec2 base = b.bv * mInherit * inertia;
	if( b.drip )
	{
		p.vel = vec2( 0.0, -0.05 );
		p.vz = 0.0;
	}
	else
	{
		p.vel = base + b.nout * mPop * ( 0.6 + 0.8 * hh.z ) * ( 0.5 + strong ) * vec2( 1.0 / aspect, 1.0 ) * inertia +
		        vec2( hh.x - 0.5, hh.y - 0.5 ) * vec2( 0.14 / aspect, 0.14 ) * ( 0.5 + strong );
		p.vz = ( hh.w - 0.5 ) * 2.0 * ( mPop * 1.8 + 0.15 ) * ( 0.4 + strong ) * inertia;
	}
	p.grav = ( mG >= 0.0 && mG < 0.5 ) ? 0.02 + 0.12 * hh.x : mG * ( 0.8 + 0.4 * hh.x );
	p.spin = ( hh.y - 0.5 ) * 2.0 * mSpin * ( 0.5 + strong );
	p.tspd = ( hh.z - 0.5 ) * 2.0 * ( mSpin * 1.2 + 0.4 ) * ( 0.4 + strong );

	float sMid = middleSize();
	float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
	p.size = mix( sMid, target, strong * abs( mSizeBy ) ) * ( 0.65 + 0.7 * hh.z );
	p.size *= exp( ( hh.w - 0.5 ) * 1.9 );  // tiny bits and a few big chunks
	p.size = clamp( p.size, mSizeMin * 0.4, mSizeMax * 2.0 );

	// Light pieces are flung harder, heavy ones lag.
	if( !b.drip )
	{
		float massK = clamp( p.size / max( sMid, 1e-4 ), 0.4, 2.5 );
		p.vel = ( p.vel - base ) / sqrt( massK ) + base * ( 0.7 + 0.6 * fract( hh.y * 5.3 ) );
	}
	p.lifeS = 0.6 + 0.8 * fract( hh.x * 7.31 + hh.w );
	p.sd = hh.x * 97.0;
	p.spawned = 1.0;
}

// A dead piece tries 24 spots to break off from.
void breakOff( inout Piece p, float i )
{
	for( int kk = 0; kk < 24; ++kk )
	{
		Birthplace b;
		if( birthplace( i, float( kk ), b ) )
		{
			beBorn( p, i, b );
			break;
		}
	}
}

void main()
{
	int id = int( gl_FragCoord.x );
	float i = float( id );
	Piece p = readPiece( id );
	if( p.life > 0.0 )
	{
		float k = fly( p, i );
		float age = ( 1.0 - p.life ) * mLife;
		if( mCollide > 0.0 && age > 0.08 && abs( p.z ) < 0.28 && texture( fieldTex, p.pos ).r > 0.5 )
			hitBody( p );
		if( mFloor > 0.5 && mCollide > 0.0 && p.grav > 0.05 )
			hitFloor( p );
		if( mCollide > 0.0 )
			hitSides( p );
		turn( p, k );
		growOlder( p );
	}
	else if( h21( vec2( i, seed ) ) < min( amount * 0.6 * mSpawn, 0.95 ) )
		breakOff( p, i );
	s0Out = vec4( p.pos, p.vel );
	s1Out = vec4( max( p.life, 0.0 ), p.grav, p.ang, p.spin );
	s2Out = vec4( p.size, p.sd, p.spawned, p.lifeS );
	s3Out = vec4( p.z, p.vz, p.tilt, p.tspd );
}
