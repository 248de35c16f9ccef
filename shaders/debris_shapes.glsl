// The nine shapes of a piece: how each covers one output pixel and what colour it gives it.
// A program built for one shape keeps only that shape's function (pieceShape is a constant).
uniform sampler2D atlasTex;  // 12 x 8 tiles, each piece's chip of the picture
uniform float ptime;
uniform float mTwinkle;
uniform float mAdditive;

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

vec4 atlasAt( int i, vec2 t )
{
	vec2 tile = vec2( float( i % kAtlasColumns ), float( i / kAtlasColumns ) );
	return texture( atlasTex, ( tile + t ) / vec2( float( kAtlasColumns ), float( kAtlasRows ) ) );
}

// One piece as one pixel sees it.
struct PieceView
{
	int i;
	float ph;       // the piece's random phase
	float life;     // 1 at birth, 0 at death
	float age;      // seconds
	float endB;     // 0 until the last half of the life, then rising to 1
	float sz;       // size on the screen
	float blurLen;  // travel during the shutter, in sizes
	float spd;      // speed on the screen
	vec2 vP;        // velocity on the screen
	float dz;       // depth: below 0 towards the camera
	vec2 dp;        // the pixel from the piece's centre
	vec2 l;         // dp in the piece's turned frame, in sizes
	vec2 lf;        // l with the tilt's foreshortening
	vec2 tuv;       // lf in the piece's chip
	float fore;     // the foreshortening
	float cosA;     // the turn
	float sinA;
	float tilt;
	float cosT;
	float height;   // the piece's centre above the bottom of the picture
	vec3 env;       // the light of the room around the pixel
};

// What a piece gives the pixel.
struct Ink
{
	float m;         // coverage
	float thick;     // how much of the side face shows
	vec4 c;          // colour, premultiplied
	float emissive;  // the share of the colour that glows instead of covering
	bool roomLit;    // lit by the key light and the room afterwards
	float gloss;     // the key light's highlight on a lit piece
};

// The coverage faded by the end of the life, the depth and the motion blur; true where too
// little is left to draw.
bool fadesOut( PieceView v, inout Ink ink )
{
	// Edges soften into a blur while the piece fades.
	float blob = exp( -dot( v.lf, v.lf ) * 1.6 ) * 0.85;
	ink.m = mix( ink.m, min( ink.m, blob ) + blob * 0.35, v.endB ) * ( 1.0 - 0.85 * v.endB );
	float dof = clamp( abs( v.dz ) * 0.35, 0.0, 0.6 );
	ink.m *= 1.0 - dof * 0.35;
	ink.m *= smoothstep( 0.0, 0.3, v.life ) / ( 1.0 + v.blurLen * 0.3 );
	return ink.m <= 0.001;
}

// Lights the ink as its shape asks and lays it over the pixel (in debris_pieces.glsl).
void show( Ink ink, PieceView v );

// Each shape sets how its ink glows or is lit, then its coverage, and reads the colour, with
// its picture and room reads, only where the piece shows; it returns early where it adds
// nothing to the pixel and shows the ink itself. A program built for one shape keeps the
// settings as constants and leaves out the lighting that the shape does not use.

// Fragment: a chip of the picture with a wavy outline.
void chip( PieceView v, Ink ink )
{
	float th = satan( v.lf.y, v.lf.x );
	float rr = 0.72 + 0.14 * sin( 3.0 * th + v.ph ) + 0.08 * sin( 5.0 * th + v.ph * 1.7 );
	float r = length( v.lf );
	ink.m = 1.0 - smoothstep( rr - 0.06, rr, r );
	ink.thick = smoothstep( rr - 0.12 - ( 1.0 - v.fore ) * 0.25, rr - 0.04, r ) * 0.35;
	if( fadesOut( v, ink ) )
		return;
	ink.c = atlasAt( v.i, v.tuv );
	show( ink, v );
}

// Solid: a polygon of three to five sides with a bright cut edge.
void polygon( PieceView v, Ink ink )
{
	ink.gloss = 0.8;
	float nn = 3.0 + floor( fract( v.ph * 0.37 ) * 3.0 );
	float th = satan( v.lf.y, v.lf.x ) + v.ph;
	float rp = cos( 3.14159 / nn ) / cos( mod( th, 6.28318 / nn ) - 3.14159 / nn );
	float r = length( v.lf );
	ink.m = 1.0 - smoothstep( 0.82 * rp - 0.03, 0.82 * rp, r );
	ink.thick = smoothstep( 0.82 * rp - 0.1 - ( 1.0 - v.fore ) * 0.35, 0.82 * rp - 0.02, r );
	if( fadesOut( v, ink ) )
		return;
	ink.c = atlasAt( v.i, v.tuv );
	ink.c.rgb += 0.3 * ink.thick * ink.c.a;  // the polished cut edge catches light
	show( ink, v );
}

// Leaf Paper: a leaf with a midrib.
void leaf( PieceView v, Ink ink )
{
	float w = 0.42 * pow( max( 1.0 - v.lf.y * v.lf.y, 0.0 ), 0.7 );
	ink.m = ( 1.0 - smoothstep( w - 0.05, w, abs( v.lf.x ) ) ) * ( abs( v.lf.y ) <= 1.0 ? 1.0 : 0.0 );
	ink.thick = smoothstep( w - 0.1, w - 0.02, abs( v.lf.x ) ) * 0.25;
	if( fadesOut( v, ink ) )
		return;
	ink.c = atlasAt( v.i, v.tuv );
	ink.c.rgb *= 0.85 + 0.3 * smoothstep( -0.4, 0.4, v.lf.x );
	ink.c.rgb += vec3( 0.12, 0.14, 0.05 ) * exp( -v.lf.x * v.lf.x * 90.0 ) * ink.c.a;  // midrib
	show( ink, v );
}

// The pixel along and across the piece's travel, in sizes; a piece at rest travels along `still`.
vec2 alongTravel( PieceView v, vec2 still )
{
	vec2 e = v.spd > 1e-4 ? v.vP / v.spd : still;
	return vec2( dot( v.dp, e ), e.x * v.dp.y - e.y * v.dp.x ) / v.sz;
}

// Water and Viscous: a glossy drop stretched by its speed.
void drop( PieceView v, Ink ink )
{
	ink.roomLit = false;
	vec2 q = alongTravel( v, vec2( 0.0, -1.0 ) );
	q.x /= dropLength( v.spd, v.blurLen );
	float qr = length( q );
	ink.m = 1.0 - smoothstep( 0.85, 1.0, qr );
	if( fadesOut( v, ink ) )
		return;
	vec3 body = unpm( atlasAt( v.i, vec2( 0.5 ) ), vec3( 0.6 ) );
	vec3 nd = vec3( 0.9 * q, sqrt( max( 1.0 - qr * qr * 0.81, 0.0 ) ) );
	float fr = pow( 1.0 - nd.z, 3.0 );
	// A clear body with a bright rim where it reflects the room.
	vec3 col = mix( body * 1.05 + 0.08, v.env + body * 0.6 + 0.25, fr );
	col += 1.6 * pow( max( dot( reflect( -Lk, nd ), vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 50.0 );
	ink.c = vec4( col, 0.85 + 0.15 * fr );
	show( ink, v );
}

// Gas Fire: a glowing cloud of three turning lobes that spreads as it ages.
void cloud( PieceView v, Ink ink )
{
	ink.emissive = mAdditive;
	float rot = v.age * ( 0.6 + 0.4 * fract( v.ph ) );
	vec2 o1 = 0.45 * vec2( cos( v.ph + rot ), sin( v.ph + rot ) );
	vec2 o2 = 0.4 * vec2( cos( 1.7 * v.ph - rot ), sin( 1.7 * v.ph - rot ) );
	vec2 l = v.l;
	float r = length( l );
	ink.m = ( exp( -2.2 * r * r ) + 0.7 * exp( -3.0 * dot( l - o1, l - o1 ) ) + 0.6 * exp( -3.5 * dot( l - o2, l - o2 ) ) ) * 0.32;
	ink.m /= ( 1.0 + mExpand * ( 1.0 - v.life ) ) * ( 1.0 + mExpand * ( 1.0 - v.life ) );  // same mass, bigger area
	if( fadesOut( v, ink ) )
		return;
	ink.c = vec4( unpm( atlasAt( v.i, clamp( l * 0.15 + 0.5, 0.02, 0.98 ) ), vec3( 0.5 ) ), 1.0 );
	show( ink, v );
}

// Light: a twinkling star with a halo.
void star( PieceView v, Ink ink )
{
	ink.emissive = 1.0;
	vec2 l = v.l;
	float r = length( l );
	float tw = 0.55 + 0.45 * sin( ptime * ( 14.0 + 10.0 * fract( v.ph ) ) + v.ph * 5.0 );
	ink.m = ( exp( -14.0 * r * r ) + 0.5 * ( exp( -22.0 * abs( l.x ) ) * exp( -1.5 * l.y * l.y ) +
	                                         exp( -22.0 * abs( l.y ) ) * exp( -1.5 * l.x * l.x ) ) ) *
	        mix( 1.0, tw, mTwinkle );
	ink.m += 0.18 / ( 1.0 + dot( l, l ) * 10.0 );  // inverse-square halo
	if( fadesOut( v, ink ) )
		return;
	ink.c = vec4( mix( unpm( atlasAt( v.i, vec2( 0.5 ) ), vec3( 1.0 ) ), vec3( 1.0 ), 0.35 ) * 1.6, 1.0 );
	show( ink, v );
}

// Sparks: a streak behind its travel, cooling from white to red.
void streak( PieceView v, Ink ink )
{
	ink.emissive = 1.0;
	vec2 q = alongTravel( v, vec2( 0.0, 1.0 ) );
	float len = streakLength( v.spd, v.blurLen );
	float along = clamp( q.x / len, -1.0, 0.3 );
	ink.m = exp( -6.0 * q.y * q.y ) * smoothstep( -1.0, -0.2, along ) * ( 1.0 - smoothstep( 0.0, 0.3, q.x / len ) );
	ink.m *= mix( 1.0, 0.7 + 0.3 * sin( ptime * 30.0 + v.ph * 7.0 ), mTwinkle );
	if( fadesOut( v, ink ) )
		return;
	float cool = smoothstep( 0.0, 1.0, v.age / max( mLife, 1e-3 ) );  // white, then orange, then red
	ink.c = vec4( mix( mix( unpm( atlasAt( v.i, vec2( 0.5 ) ), vec3( 1.0, 0.7, 0.3 ) ), vec3( 1.0, 0.95, 0.8 ), 0.4 ) * 1.8,
	                   vec3( 1.0, 0.35, 0.08 ), cool * 0.6 ), 1.0 );
	show( ink, v );
}

// Sand Dust: a round grain, a little lighter or darker than the picture under it.
void grain( PieceView v, Ink ink )
{
	ink.m = 1.0 - smoothstep( 0.7, 1.0, length( v.l ) );
	if( fadesOut( v, ink ) )
		return;
	ink.c = vec4( unpm( atlasAt( v.i, vec2( 0.5 ) ), vec3( 0.7 ) ) * ( 0.8 + 0.4 * h21( vec2( float( v.i ), 3.0 ) ) ), 1.0 );
	show( ink, v );
}

// Digital: a square block on the grid that blinks.
void block( PieceView v, Ink ink )
{
	ink.gloss = 0.8;
	// The block blinks out whole in about 18 % of the fifteenths of a second.
	if( h21( vec2( float( v.i ), floor( ptime * 15.0 ) ) ) < 0.18 )
		return;
	vec2 lq = v.dp / v.sz;
	float edge = max( abs( lq.x ), abs( lq.y ) );
	ink.m = edge <= 0.7 ? 1.0 : 0.0;
	ink.thick = edge >= 0.55 ? 0.4 : 0.0;
	if( fadesOut( v, ink ) )
		return;
	ink.c = atlasAt( v.i, clamp( lq * 0.5 + 0.5, 0.02, 0.98 ) );
	show( ink, v );
}
