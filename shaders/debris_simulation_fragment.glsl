// One step of every debris piece; each of the four passes writes one of the state vectors.
uniform sampler2D fxTex;      // this frame's effect picture
uniform sampler2D physTex;    // rg body velocity
uniform sampler2D fieldTex;   // r coverage, g small blur, b wide blur
uniform sampler2D motionTex;  // r fresh motion
uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float stage;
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
out vec4 fragColor;

// Gradient of the wide blur by central differences, in uv.
vec2 wideGradient( vec2 p )
{
	const vec2 dx = vec2( 0.004, 0.0 );
	const vec2 dy = vec2( 0.0, 0.004 );
	return vec2( texture( fieldTex, p + dx ).b - texture( fieldTex, p - dx ).b,
	             texture( fieldTex, p + dy ).b - texture( fieldTex, p - dy ).b );
}

void main()
{
	int id = int( gl_FragCoord.x );
	float i = float( id );
	vec4 S0 = texelFetch( s0Tex, ivec2( id, 0 ), 0 );
	vec4 S1 = texelFetch( s1Tex, ivec2( id, 0 ), 0 );
	vec4 S2 = texelFetch( s2Tex, ivec2( id, 0 ), 0 );
	vec4 S3 = texelFetch( s3Tex, ivec2( id, 0 ), 0 );
	vec2 pos = S0.xy;
	vec2 vel = S0.zw;
	float life = S1.x;
	float grav = S1.y;
	float ang = S1.z;
	float spin = S1.w;
	float size = S2.x;
	float sd = S2.y;
	float spawned = 0.0;
	float lifeS = S2.w <= 0.1 ? 1.0 : S2.w;
	float z = S3.x;
	float vz = S3.y;
	float tilt = S3.z;
	float tspd = S3.w;

	if( life > 0.0 )
	{
		// Drag and gravity solved exactly, so the path does not depend on the frame rate.
		float sizeMid = ( mSizeMin + mSizeMax ) * 0.5;
		float tau = mTau * clamp( size / max( sizeMid, 1e-4 ), 0.35, 2.8 );
		float k = exp( -dt / tau );
		vec2 gv = vec2( 0.0, -grav * tau );
		vec2 V = vel;
		vel = gv + ( V - gv ) * k;
		pos = pos + gv * dt + ( V - gv ) * tau * ( 1.0 - k );
		vel += ( vec2( h21( vec2( i, seed ) ), h21( vec2( seed, i + 5.0 ) ) ) - 0.5 ) * mTurb *
		       vec2( 1.0 / aspect, 1.0 ) * sqrt( dt ) * 4.0;
		float age = ( 1.0 - life ) * mLife;

		if( mCollide > 0.0 && age > 0.08 && abs( z ) < 0.28 && texture( fieldTex, pos ).r > 0.5 )
		{
			vec2 gn = wideGradient( pos );
			vec2 gP = vec2( gn.x / aspect, gn.y );
			if( length( gP ) > 1e-6 )
			{
				vec2 n = -gP / length( gP );
				vec2 vP = vec2( vel.x * aspect, vel.y );
				vec2 bP = texture( physTex, pos ).rg * 1.6;
				bP.x *= aspect;
				vec2 vr = vP - bP;
				float vn = dot( vr, n );
				if( vn < 0.0 )
				{
					vec2 vt = vr - vn * n;
					float r = mRest * mCollide;
					float fr = mFric * mCollide;
					vr = -r * vn * n + vt * ( 1.0 - fr );
					spin += ( vt.x * n.y - vt.y * n.x ) * 40.0 * fr;  // grazing hits tumble
					tspd += abs( vn ) * 6.0 * fr;
					vel = vec2( ( bP + vr ).x / aspect, ( bP + vr ).y );
				}
				float g = texture( fieldTex, pos ).g;
				float pen = max( ( g - 0.5 ) * 0.03, 0.0 ) + 0.004;
				pos += vec2( n.x / aspect, n.y ) * pen * mCollide;
			}
		}

		if( mFloor > 0.5 && mCollide > 0.0 && grav > 0.05 )
		{
			float fy = 0.03 + size * 0.5;
			if( pos.y < fy )
			{
				pos.y = fy;
				if( vel.y < 0.0 )
				{
					vel.y = -vel.y * mRest;
					if( vel.y < 0.06 )
						vel.y = 0.0;  // settles
					vel.x *= 1.0 - mFric * 0.7;
					spin *= 0.4;
					tspd *= 0.3;
				}
				vel.x *= exp( -dt * 6.0 * mFric );
				float lying = floor( tilt / 3.14159 + 0.5 ) * 3.14159;
				tilt = mix( tilt, lying, 0.25 );  // lies down flat
			}
		}

		if( mCollide > 0.0 )
		{
			if( pos.x < 0.0 && vel.x < 0.0 )
			{
				pos.x = 0.0;
				vel.x = -vel.x * mRest;
			}
			if( pos.x > 1.0 && vel.x > 0.0 )
			{
				pos.x = 1.0;
				vel.x = -vel.x * mRest;
			}
		}

		vz *= k;
		z = clamp( z + vz * dt, -1.1, 3.0 );
		ang += spin * dt;
		spin *= exp( -dt / 1.5 );
		tilt += tspd * dt;
		tspd *= exp( -dt / 2.0 );

		life -= dt / ( mLife * lifeS );
		if( pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35 )
			life = 0.0;
	}
	else if( h21( vec2( i, seed ) ) < min( amount * 0.6 * mSpawn, 0.95 ) )
	{
		for( int kk = 0; kk < 24; ++kk )
		{
			float k = float( kk );
			vec2 c = vec2( h21( vec2( i * 1.37 + k, seed * 1.1 ) ), h21( vec2( k * 2.11 + i, seed * 1.7 + 3.0 ) ) );
			vec2 bv = texture( physTex, c ).rg * 1.6;
			float spd = length( vec2( bv.x * aspect, bv.y ) );
			float edge = 1.0 - abs( texture( fieldTex, c ).b - 0.5 ) * 2.0;
			float mot = useMotion > 0.5 ? texture( motionTex, c ).r : 1.0;
			if( edge < 0.35 || mot < 0.3 || texture( fxTex, c ).a < 0.6 )
				continue;
			vec2 gn = wideGradient( c );
			vec2 nout = length( gn ) > 1e-5 ? -gn / length( gn ) : vec2( 0.0 );
			bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
			if( spd < 0.15 && !drip )
				continue;
			if( drip && h21( vec2( i + 3.0, seed * 2.3 ) ) > 0.25 )
				continue;

			vec4 hh = vec4( h21( vec2( i, seed + 7.0 ) ), h21( vec2( i + 9.0, seed ) ), h21( vec2( seed, i * 3.0 ) ),
			                h21( vec2( seed * 0.7, i + 11.0 ) ) );
			float strong = smoothstep( 0.15, 1.2, spd );
			pos = c;
			z = 0.0;
			life = 1.0;
			ang = 0.0;
			tilt = 0.0;
			vec2 base = bv * mInherit * inertia;
			if( drip )
			{
				vel = vec2( 0.0, -0.05 );
				vz = 0.0;
			}
			else
			{
				vel = base + nout * mPop * ( 0.6 + 0.8 * hh.z ) * ( 0.5 + strong ) * vec2( 1.0 / aspect, 1.0 ) * inertia +
				      vec2( hh.x - 0.5, hh.y - 0.5 ) * vec2( 0.14 / aspect, 0.14 ) * ( 0.5 + strong );
				vz = ( hh.w - 0.5 ) * 2.0 * ( mPop * 1.8 + 0.15 ) * ( 0.4 + strong ) * inertia;
			}
			grav = ( mG >= 0.0 && mG < 0.5 ) ? 0.02 + 0.12 * hh.x : mG * ( 0.8 + 0.4 * hh.x );
			spin = ( hh.y - 0.5 ) * 2.0 * mSpin * ( 0.5 + strong );
			tspd = ( hh.z - 0.5 ) * 2.0 * ( mSpin * 1.2 + 0.4 ) * ( 0.4 + strong );

			float sMid = ( mSizeMin + mSizeMax ) * 0.5;
			float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
			size = mix( sMid, target, strong * abs( mSizeBy ) ) * ( 0.65 + 0.7 * hh.z );
			size *= exp( ( hh.w - 0.5 ) * 1.9 );  // tiny bits and a few big chunks
			size = clamp( size, mSizeMin * 0.4, mSizeMax * 2.0 );

			// Light pieces are flung harder, heavy ones lag.
			if( !drip )
			{
				float massK = clamp( size / max( sMid, 1e-4 ), 0.4, 2.5 );
				vel = ( vel - base ) / sqrt( massK ) + base * ( 0.7 + 0.6 * fract( hh.y * 5.3 ) );
			}
			lifeS = 0.6 + 0.8 * fract( hh.x * 7.31 + hh.w );
			sd = hh.x * 97.0;
			spawned = 1.0;
			break;
		}
	}

	if( stage < 0.5 )
		fragColor = vec4( pos, vel );
	else if( stage < 1.5 )
		fragColor = vec4( max( life, 0.0 ), grav, ang, spin );
	else if( stage < 2.5 )
		fragColor = vec4( size, sd, spawned, lifeS );
	else
		fragColor = vec4( z, vz, tilt, tspd );
}
