// What one piece adds to one output pixel; a main() that visits the pieces follows this text.
uniform sampler2D fxTex;  // the effect's picture at the working size
in vec2 uv;

// Per pixel.
vec2 P;
vec4 frontAcc = vec4( 0.0 );
vec4 backAcc = vec4( 0.0 );
vec3 glowF = vec3( 0.0 );
vec3 glowB = vec3( 0.0 );
float floorShadow = 0.0;

// The light around the pixel, read once, when a piece first shows in it.
bool roomRead = false;
vec3 env;
vec4 floorTexel;

void readRoom()
{
	if( roomRead )
		return;
	roomRead = true;
	vec4 envS = texture( fxTex, uv + vec2( 0.05 / aspect, 0.0 ) ) + texture( fxTex, uv - vec2( 0.05 / aspect, 0.0 ) ) +
	            texture( fxTex, uv + vec2( 0.0, 0.05 ) ) + texture( fxTex, uv - vec2( 0.0, 0.05 ) );
	env = unpm( envS * 0.25, vec3( 0.0 ) ) * min( envS.a * 0.25 + 0.15, 1.0 );
	floorTexel = texture( fxTex, vec2( uv.x, 0.04 ) );
}

// Piece i as the pixel sees it, once it is known to reach the pixel.
PieceView viewOf( int i, Placement pl, Extent ex, vec4 S0, vec4 S1, vec4 S2, vec4 S3 )
{
	PieceView v;
	v.i = i;
	v.ph = S2.y;
	v.life = S1.x;
	v.age = ex.age;
	v.endB = ex.endB;
	v.sz = ex.sz;
	v.blurLen = ex.blurLen;
	v.spd = pl.spd;
	v.vP = pl.vP;
	v.dz = S3.x;
	v.height = S0.y;
	readRoom();
	v.env = env;

	vec2 dp = P - pl.cp - ex.fl;
	// Motion blur over one frame of shutter: squeezed along the travel. Drops and streaks
	// stretch themselves.
	if( pl.spd > 1e-4 && pieceShape != kShapeDrop && pieceShape != kShapeStreak )
	{
		vec2 e = pl.vP / pl.spd;
		dp -= e * dot( dp, e ) * ( 1.0 - 1.0 / ( 1.0 + v.blurLen ) );
	}
	if( mQuant > 0.5 )
		dp = P - ex.centre;  // the grid cell's centre
	v.dp = dp;

	float ang = S1.z + ( mFlutW > 0.0 ? 0.7 * sin( mFlutW * v.age + v.ph * 1.3 ) : 0.0 );
	v.tilt = S3.z + ( mFlutW > 0.0 ? 0.9 * sin( mFlutW * 0.7 * v.age + v.ph ) : 0.0 );
	v.cosT = cos( v.tilt );
	v.fore = max( abs( v.cosT ), pieceShape == kShapeLeaf ? 0.38 : 0.2 );  // foreshortened edge-on
	v.cosA = cos( ang );
	v.sinA = sin( ang );
	v.l = vec2( v.cosA * dp.x + v.sinA * dp.y, -v.sinA * dp.x + v.cosA * dp.y ) / v.sz;
	v.lf = vec2( v.l.x / v.fore, v.l.y );
	v.tuv = clamp( v.lf * 0.5 + 0.5, 0.02, 0.98 );
	return v;
}

// The key light, the room and the light bounced up from the floor on the piece's colour.
void light( inout Ink ink, PieceView v )
{
	vec3 n = normalize( vec3( v.cosA * sin( v.tilt ), v.sinA * sin( v.tilt ), v.cosT ) );
	float dif = abs( dot( n, Lk ) );
	float backside = v.cosT < 0.0 ? 0.62 : 1.0;
	vec3 alb = unpm( ink.c, vec3( 0.5 ) );
	float nearFloor = exp( -max( v.height - 0.03, 0.0 ) * 10.0 );
	vec3 floorBounce = unpm( floorTexel, v.env ) * 0.25 * nearFloor;
	vec3 col = alb * ( 0.34 + 0.8 * dif ) * backside + v.env * alb * 0.45 + floorBounce * alb;
	col = mix( col, col * 0.55, ink.thick );  // the side face is in shade
	if( ink.gloss > 0.0 )
		col += ink.gloss * pow( max( dot( reflect( -Lk, n ), vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 40.0 );
	ink.c = vec4( min( col, 1.0 ) * ink.c.a, ink.c.a );
}

// Lays the piece over the pieces before it, in front of the body or behind it.
void accumulate( Ink ink, PieceView v )
{
	vec4 c = ink.c;
	c.rgb *= 0.72 + 0.56 * fract( v.ph * 3.17 );  // every piece a little brighter or darker
	if( v.dz > 0.0 )
		c.rgb *= 1.0 - clamp( v.dz * 0.18, 0.0, 0.45 );  // far pieces are dimmer

	bool inFront = v.dz < -0.05;  // flying at the camera, it passes in front of the body
	if( ink.emissive > 0.0 )
	{
		if( inFront )
			glowF += c.rgb * ink.m * ink.emissive;
		else
			glowB += c.rgb * ink.m * ink.emissive;
		c *= 1.0 - ink.emissive;
	}
	c *= ink.m;
	if( inFront )
		frontAcc = c + frontAcc * ( 1.0 - c.a );
	else
		backAcc = c + backAcc * ( 1.0 - c.a );
}

// Declared with the shapes, which end with it.
void show( Ink ink, PieceView v )
{
	if( ink.emissive < 0.5 && ink.roomLit )
		light( ink, v );
	accumulate( ink, v );
}

// With cullByExtent the piece is skipped early where its extent shows it adds nothing.
void addPiece( int i, bool cullByExtent )
{
	vec4 S0 = texelFetch( s0Tex, ivec2( i, 0 ), 0 );
	vec4 S1 = texelFetch( s1Tex, ivec2( i, 0 ), 0 );
	vec4 S2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
	vec4 S3 = texelFetch( s3Tex, ivec2( i, 0 ), 0 );
	Placement pl = place( S0, S2, S3 );

	if( S0.y - 0.03 < 0.2 && uv.y < 0.08 )
		floorShadow = max( floorShadow, floorShadowAt( P, pl, S0, S1 ) );
	if( length( P - pl.cp ) > pl.ext || S1.x <= 0.0 )
		return;
	Extent ex = extent( pl, S1, S2 );
	if( cullByExtent && length( P - ex.centre ) > ex.radius )
		return;

	PieceView v = viewOf( i, pl, ex, S0, S1, S2, S3 );
	Ink ink = Ink( 0.0, 0.0, vec4( 0.0 ), 0.0, true, 0.0 );
	if( pieceShape == kShapeChip )
		chip( v, ink );
	else if( pieceShape == kShapePolygon )
		polygon( v, ink );
	else if( pieceShape == kShapeLeaf )
		leaf( v, ink );
	else if( pieceShape == kShapeDrop )
		drop( v, ink );
	else if( pieceShape == kShapeCloud )
		cloud( v, ink );
	else if( pieceShape == kShapeStar )
		star( v, ink );
	else if( pieceShape == kShapeStreak )
		streak( v, ink );
	else if( pieceShape == kShapeGrain )
		grain( v, ink );
	else
		block( v, ink );
}

// The floor shadow alone, where the piece casts it beyond its reach.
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
}
