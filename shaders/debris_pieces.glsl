// What one piece adds to one output pixel, and the final composition; a main() that visits
// the pieces follows this text.
uniform sampler2D fxTex;     // the effect's picture at the working size
uniform sampler2D atlasTex;  // 12 x 8 tiles, each piece's chip of the picture
uniform float ptime;
uniform float mTwinkle;
uniform float mAdditive;
out vec4 fragColor;

const vec3 Lk = vec3( -0.4472, 0.6202, 0.6202 );

vec3 unpm( vec4 c, vec3 d )
{
	return c.a > 1e-3 ? c.rgb / c.a : d;
}

// Defined everywhere, and the same on every platform.
float satan( float y, float x )
{
	return abs( x ) + abs( y ) < 1e-20 ? 0.0 : atan( y, x );
}

// Per pixel.
vec2 P;
vec4 frontAcc = vec4( 0.0 );
vec4 backAcc = vec4( 0.0 );
vec3 glowF = vec3( 0.0 );
vec3 glowB = vec3( 0.0 );
float floorShadow = 0.0;

// The light around the pixel, read once before its pieces.
vec3 env;
vec4 floorTexel;

void readRoom()
{
	vec4 envS = texture( fxTex, uv + vec2( 0.05 / aspect, 0.0 ) ) + texture( fxTex, uv - vec2( 0.05 / aspect, 0.0 ) ) +
	            texture( fxTex, uv + vec2( 0.0, 0.05 ) ) + texture( fxTex, uv - vec2( 0.0, 0.05 ) );
	env = unpm( envS * 0.25, vec3( 0.0 ) ) * min( envS.a * 0.25 + 0.15, 1.0 );
	floorTexel = texture( fxTex, vec2( uv.x, 0.04 ) );
}

vec4 atlasAt( int i, vec2 t )
{
	vec2 tile = vec2( float( i % 12 ), float( i / 12 ) );
	return texture( atlasTex, ( tile + t ) / vec2( 12.0, 8.0 ) );
}

// With cullByExtent the piece is skipped early where its extent shows it adds nothing.
void addPiece( int i, bool cullByExtent )
{
	vec4 S0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
	vec4 S1 = texelFetch( s1Tex, ivec2( i, 0 ), 0 );
	vec4 S2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
	vec4 S3 = texelFetch( s3Tex, ivec2( i, 0 ), 0 );
	float fi = float( i );
	Placement pl = place( S0, S2, S3 );
	vec2 dp0 = P - pl.cp;

	if( S0.y - 0.03 < 0.2 && uv.y < 0.08 )
		floorShadow = max( floorShadow, floorShadowAt( P, pl, S0, S1 ) );
	if( length( dp0 ) > pl.ext || S1.x <= 0.0 )
		return;
	Extent ex = extent( pl, S1, S2 );
	if( cullByExtent && length( P - ex.centre ) > ex.radius )
		return;

	float life = S1.x;
	float age = ex.age;
	float ph = S2.y;
	float endB = ex.endB;
	float sz = ex.sz;
	vec2 dp = dp0 - ex.fl;
	float blurLen = ex.blurLen;

	// Motion blur over one frame of shutter: squeezed along the travel.
	if( pl.spd > 1e-4 && pieceShape != 3 && pieceShape != 6 )
	{
		vec2 e = pl.vP / pl.spd;
		dp -= e * dot( dp, e ) * ( 1.0 - 1.0 / ( 1.0 + blurLen ) );
	}
	if( mQuant > 0.5 )
		dp = P - ex.centre;  // the grid cell's centre

	float ang = S1.z + ( mFlutW > 0.0 ? 0.7 * sin( mFlutW * age + ph * 1.3 ) : 0.0 );
	float tilt = S3.z + ( mFlutW > 0.0 ? 0.9 * sin( mFlutW * 0.7 * age + ph ) : 0.0 );
	float ct = cos( tilt );
	float fore = max( abs( ct ), pieceShape == 2 ? 0.38 : 0.2 );  // foreshortened edge-on
	float ca = cos( ang );
	float sa = sin( ang );
	vec2 l = vec2( ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y ) / sz;
	vec2 lf = vec2( l.x / fore, l.y );
	vec2 tuv = clamp( lf * 0.5 + 0.5, 0.02, 0.98 );

	// Coverage first: the colour, with its picture and room reads, only where the piece shows.
	float m = 0.0;
	float thick = 0.0;  // how much of the side face shows
	vec2 q = vec2( 0.0 );
	float qr = 0.0;
	if( pieceShape == 0 )
	{
		float th = satan( lf.y, lf.x );
		float rr = 0.72 + 0.14 * sin( 3.0 * th + ph ) + 0.08 * sin( 5.0 * th + ph * 1.7 );
		float r = length( lf );
		m = 1.0 - smoothstep( rr - 0.06, rr, r );
		thick = smoothstep( rr - 0.12 - ( 1.0 - fore ) * 0.25, rr - 0.04, r ) * 0.35;
	}
	else if( pieceShape == 1 )
	{
		float nn = 3.0 + floor( fract( ph * 0.37 ) * 3.0 );
		float th = satan( lf.y, lf.x ) + ph;
		float rp = cos( 3.14159 / nn ) / cos( mod( th, 6.28318 / nn ) - 3.14159 / nn );
		float r = length( lf );
		m = 1.0 - smoothstep( 0.82 * rp - 0.03, 0.82 * rp, r );
		thick = smoothstep( 0.82 * rp - 0.1 - ( 1.0 - fore ) * 0.35, 0.82 * rp - 0.02, r );
	}
	else if( pieceShape == 2 )
	{
		float w = 0.42 * pow( max( 1.0 - lf.y * lf.y, 0.0 ), 0.7 );
		m = ( 1.0 - smoothstep( w - 0.05, w, abs( lf.x ) ) ) * ( abs( lf.y ) <= 1.0 ? 1.0 : 0.0 );
		thick = smoothstep( w - 0.1, w - 0.02, abs( lf.x ) ) * 0.25;
	}
	else if( pieceShape == 3 || pieceShape == 6 )
	{
		vec2 e = pl.spd > 1e-4 ? pl.vP / pl.spd : ( pieceShape == 3 ? vec2( 0.0, -1.0 ) : vec2( 0.0, 1.0 ) );
		q = vec2( dot( dp, e ), e.x * dp.y - e.y * dp.x ) / sz;
		if( pieceShape == 3 )
		{
			q.x /= 1.0 + mStretch * pl.spd * 8.0 + blurLen;
			qr = length( q );
			m = 1.0 - smoothstep( 0.85, 1.0, qr );
		}
		else
		{
			float len = 1.0 + mStretch * pl.spd * 14.0 + blurLen;
			float along = clamp( q.x / len, -1.0, 0.3 );
			m = exp( -6.0 * q.y * q.y ) * smoothstep( -1.0, -0.2, along ) * ( 1.0 - smoothstep( 0.0, 0.3, q.x / len ) );
			m *= mix( 1.0, 0.7 + 0.3 * sin( ptime * 30.0 + ph * 7.0 ), mTwinkle );
		}
	}
	else if( pieceShape == 4 )
	{
		float rot = age * ( 0.6 + 0.4 * fract( ph ) );
		vec2 o1 = 0.45 * vec2( cos( ph + rot ), sin( ph + rot ) );
		vec2 o2 = 0.4 * vec2( cos( 1.7 * ph - rot ), sin( 1.7 * ph - rot ) );
		float r = length( l );
		m = ( exp( -2.2 * r * r ) + 0.7 * exp( -3.0 * dot( l - o1, l - o1 ) ) + 0.6 * exp( -3.5 * dot( l - o2, l - o2 ) ) ) * 0.32;
		m /= ( 1.0 + mExpand * ( 1.0 - life ) ) * ( 1.0 + mExpand * ( 1.0 - life ) );  // same mass, bigger area
	}
	else if( pieceShape == 5 )
	{
		float r = length( l );
		float tw = 0.55 + 0.45 * sin( ptime * ( 14.0 + 10.0 * fract( ph ) ) + ph * 5.0 );
		m = ( exp( -14.0 * r * r ) + 0.5 * ( exp( -22.0 * abs( l.x ) ) * exp( -1.5 * l.y * l.y ) +
		                                     exp( -22.0 * abs( l.y ) ) * exp( -1.5 * l.x * l.x ) ) ) *
		    mix( 1.0, tw, mTwinkle );
		m += 0.18 / ( 1.0 + dot( l, l ) * 10.0 );  // inverse-square halo
	}
	else if( pieceShape == 7 )
	{
		m = 1.0 - smoothstep( 0.7, 1.0, length( l ) );
	}
	else
	{
		// The block blinks out whole in about 18 % of the fifteenths of a second.
		if( h21( vec2( fi, floor( ptime * 15.0 ) ) ) < 0.18 )
			return;
		vec2 lq = dp / sz;
		float edge = max( abs( lq.x ), abs( lq.y ) );
		m = edge <= 0.7 ? 1.0 : 0.0;
		thick = edge >= 0.55 ? 0.4 : 0.0;
	}

	// Edges soften into a blur while the piece fades.
	float blob = exp( -dot( lf, lf ) * 1.6 ) * 0.85;
	m = mix( m, min( m, blob ) + blob * 0.35, endB ) * ( 1.0 - 0.85 * endB );
	float dz = S3.x;
	float dof = clamp( abs( dz ) * 0.35, 0.0, 0.6 );
	m *= 1.0 - dof * 0.35;
	m *= smoothstep( 0.0, 0.3, life ) / ( 1.0 + blurLen * 0.3 );
	if( m <= 0.001 )
		return;

	vec3 n = normalize( vec3( ca * sin( tilt ), sa * sin( tilt ), ct ) );
	float dif = abs( dot( n, Lk ) );
	float backside = ct < 0.0 ? 0.62 : 1.0;
	float emissive = 0.0;
	vec4 c;
	vec4 tileColour = atlasAt( i, vec2( 0.5 ) );
	if( pieceShape == 0 || pieceShape == 2 )
	{
		c = atlasAt( i, tuv );
		if( pieceShape == 2 )
		{
			c.rgb *= 0.85 + 0.3 * smoothstep( -0.4, 0.4, lf.x );
			c.rgb += vec3( 0.12, 0.14, 0.05 ) * exp( -lf.x * lf.x * 90.0 ) * c.a;  // midrib
		}
	}
	else if( pieceShape == 1 )
	{
		c = atlasAt( i, tuv );
		c.rgb += 0.3 * thick * c.a;  // the polished cut edge catches light
	}
	else if( pieceShape == 3 )
	{
		vec3 body = unpm( tileColour, vec3( 0.6 ) );
		vec3 nd = vec3( 0.9 * q, sqrt( max( 1.0 - qr * qr * 0.81, 0.0 ) ) );
		float fr = pow( 1.0 - nd.z, 3.0 );
		// A clear body with a bright rim where it reflects the room.
		vec3 col = mix( body * 1.05 + 0.08, env + body * 0.6 + 0.25, fr );
		col += 1.6 * pow( max( dot( reflect( -Lk, nd ), vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 50.0 );
		c = vec4( col, 0.85 + 0.15 * fr );
	}
	else if( pieceShape == 4 )
	{
		c = vec4( unpm( atlasAt( i, clamp( l * 0.15 + 0.5, 0.02, 0.98 ) ), vec3( 0.5 ) ), 1.0 );
		emissive = mAdditive;
	}
	else if( pieceShape == 5 )
	{
		c = vec4( mix( unpm( tileColour, vec3( 1.0 ) ), vec3( 1.0 ), 0.35 ) * 1.6, 1.0 );
		emissive = 1.0;
	}
	else if( pieceShape == 6 )
	{
		float cool = smoothstep( 0.0, 1.0, age / max( mLife, 1e-3 ) );  // white, then orange, then red
		c = vec4( mix( mix( unpm( tileColour, vec3( 1.0, 0.7, 0.3 ) ), vec3( 1.0, 0.95, 0.8 ), 0.4 ) * 1.8,
		               vec3( 1.0, 0.35, 0.08 ), cool * 0.6 ), 1.0 );
		emissive = 1.0;
	}
	else if( pieceShape == 7 )
	{
		c = vec4( unpm( tileColour, vec3( 0.7 ) ) * ( 0.8 + 0.4 * h21( vec2( fi, 3.0 ) ) ), 1.0 );
	}
	else
	{
		c = atlasAt( i, clamp( dp / sz * 0.5 + 0.5, 0.02, 0.98 ) );
	}

	if( emissive < 0.5 && pieceShape != 3 )
	{
		vec3 alb = unpm( c, vec3( 0.5 ) );
		float nearFloor = exp( -max( S0.y - 0.03, 0.0 ) * 10.0 );
		vec3 floorBounce = unpm( floorTexel, env ) * 0.25 * nearFloor;  // light bounced up from the floor
		vec3 col = alb * ( 0.34 + 0.8 * dif ) * backside + env * alb * 0.45 + floorBounce * alb;
		col = mix( col, col * 0.55, thick );  // the side face is in shade
		if( pieceShape == 1 || pieceShape == 8 )
			col += 0.8 * pow( max( dot( reflect( -Lk, n ), vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 40.0 );
		c = vec4( min( col, 1.0 ) * c.a, c.a );
	}
	c.rgb *= 0.72 + 0.56 * fract( ph * 3.17 );  // every piece a little brighter or darker
	if( dz > 0.0 )
		c.rgb *= 1.0 - clamp( dz * 0.18, 0.0, 0.45 );  // far pieces are dimmer

	bool inFront = dz < -0.05;  // flying at the camera, it passes in front of the body
	if( emissive > 0.0 )
	{
		if( inFront )
			glowF += c.rgb * m * emissive;
		else
			glowB += c.rgb * m * emissive;
		c *= 1.0 - emissive;
	}
	c *= m;
	if( inFront )
		frontAcc = c + frontAcc * ( 1.0 - c.a );
	else
		backAcc = c + backAcc * ( 1.0 - c.a );
}

// The floor shadow alone, for a piece that only shadows this pixel's tile.
void addFloorShadow( int i )
{
	vec4 S0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
	vec4 S1 = texelFetch( s1Tex, ivec2( i, 0 ), 0 );
	Placement pl = place( S0, texelFetch( s2Tex, ivec2( i, 0 ), 0 ), texelFetch( s3Tex, ivec2( i, 0 ), 0 ) );
	if( S0.y - 0.03 < 0.2 && uv.y < 0.08 )
		floorShadow = max( floorShadow, floorShadowAt( P, pl, S0, S1 ) );
}

void beginPixel()
{
	P = vec2( uv.x * aspect, uv.y );
	readRoom();
}

// The effect's picture covers what is behind it; the result is always a valid premultiplied colour.
vec4 composeOutput()
{
	vec4 f = texture( fxTex, uv );
	vec4 gB = vec4( glowB, clamp( max( glowB.r, max( glowB.g, glowB.b ) ), 0.0, 1.0 ) );
	vec4 gF = vec4( glowF, clamp( max( glowF.r, max( glowF.g, glowF.b ) ), 0.0, 1.0 ) );
	vec4 behind = backAcc + gB * ( 1.0 - backAcc.a );
	behind += vec4( 0.0, 0.0, 0.0, floorShadow ) * ( 1.0 - behind.a );
	vec4 res = f + behind * ( 1.0 - f.a );
	vec4 infront = frontAcc + gF * ( 1.0 - frontAcc.a );
	vec4 o = infront + res * ( 1.0 - infront.a );
	o.a = clamp( o.a, 0.0, 1.0 );
	return vec4( min( max( o.rgb, vec3( 0.0 ) ), vec3( o.a ) ), o.a );
}
