

// ---------------------------------------------------------------- ROZU helpers
#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP( uv ); vec2 tx = 1.0 / resolution; vec4 s4 = srcPM( uv ); float a = s4.a; vec3 s = s4.a > 1e-4 ? s4.rgb / s4.a : vec3( 0.0 ); float L = luma( s );
vec3 S( vec2 p ) { return srcRGB( p ); }
float LU( vec2 p ) { return luma( srcRGB( p ) ); }
float tick( float r ) { return floor( time * r ); }
float grain( float amt ) { return ( hash21( gl_FragCoord.xy + fract( time * 13.7 ) * 97.0 ) - 0.5 ) * amt; }
vec3 rgb2hsv( vec3 c )
{
	vec4 K = vec4( 0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0 );
	vec4 p = mix( vec4( c.bg, K.wz ), vec4( c.gb, K.xy ), step( c.b, c.g ) );
	vec4 q = mix( vec4( p.xyw, c.r ), vec4( c.r, p.yzx ), step( p.x, c.r ) );
	float d = q.x - min( q.w, q.y );
	return vec3( abs( q.z + ( q.w - q.y ) / ( 6.0 * d + 1e-10 ) ), d / ( q.x + 1e-10 ), q.x );
}
vec3 hsv2rgb( vec3 c )
{
	vec3 p = abs( fract( c.x + vec3( 0.0, 2.0 / 3.0, 1.0 / 3.0 ) ) * 6.0 - 3.0 );
	return c.z * mix( vec3( 1.0 ), clamp( p - 1.0, 0.0, 1.0 ), c.y );
}
vec3 hueRGB( float h, float sat ) { return hsv2rgb( vec3( fract( h ), sat, 1.0 ) ); }
float contrastF( float v, float c ) { return clamp( ( v - 0.5 ) * ( 1.0 + 2.0 * c ) + 0.5, 0.0, 1.0 ); }
// Sobel magnitude of the luma, r pixels per step.
float edgeMag( vec2 uv, float r )
{
	vec2 o = r / resolution;
	float tl = LU( uv + vec2( -o.x, o.y ) );
	float tc = LU( uv + vec2( 0.0, o.y ) );
	float tr = LU( uv + vec2( o.x, o.y ) );
	float ml = LU( uv + vec2( -o.x, 0.0 ) );
	float mr = LU( uv + vec2( o.x, 0.0 ) );
	float bl = LU( uv + vec2( -o.x, -o.y ) );
	float bc = LU( uv + vec2( 0.0, -o.y ) );
	float br = LU( uv + vec2( o.x, -o.y ) );
	float gx = ( tr + 2.0 * mr + br ) - ( tl + 2.0 * ml + bl );
	float gy = ( tl + 2.0 * tc + tr ) - ( bl + 2.0 * bc + br );
	return length( vec2( gx, gy ) );
}
// Ring blur of the straight colour, radius r in pixels.
vec3 blurR( vec2 uv, float r )
{
	vec3 sum = 2.0 * S( uv );
	float wsum = 2.0;
	for( int i = 0; i < 8; ++i )
	{
		float an = float( i ) * 0.785398 + 0.39;
		vec2 d = vec2( cos( an ), sin( an ) ) / resolution;
		sum += S( uv + d * r ) + 1.5 * S( uv + d * r * 0.5 );
		wsum += 2.5;
	}
	return sum / wsum;
}
// Distances to the nearest and second-nearest cell point.
vec2 vor( vec2 q )
{
	float nearest = 9.0;
	float second = 9.0;
	for( int oy = -1; oy <= 1; ++oy )
	{
		for( int ox = -1; ox <= 1; ++ox )
		{
			vec2 id = floor( q ) + vec2( float( ox ), float( oy ) );
			float d = length( q - id - hash22( id ) );
			if( d < nearest )
			{
				second = nearest;
				nearest = d;
			}
			else if( d < second )
				second = d;
		}
	}
	return vec2( nearest, second );
}
// Lit, then mixed back with the source; o is the source read at uv. Where the framework
// displaced uv to make the poster ride the body, Mix brings back the source where the pixel is,
// not the displaced one. The output keeps that source's alpha at Mix 0.
vec4 finishOver( vec3 col, float alpha, vec2 uv, vec4 o )
{
	vec4 dry = Mix < 1.0 && fxUV != fxUV0 ? srcPM( fxUV0 / maxUV ) : o;
	vec3 orig = dry.a > 1e-4 ? dry.rgb / dry.a : vec3( 0.0 );
	vec3 c = mix( orig, clamp( vol3D( clamp( col, 0.0, 1.0 ), uv, Volume_3D ), 0.0, 1.0 ), Mix );
	float aa = mix( dry.a, clamp( alpha, 0.0, 1.0 ), Mix );
	return safePM( vec4( c * aa, aa ) );
}
vec4 finish( vec3 col, float alpha, vec2 uv ) { return finishOver( col, alpha, uv, srcPM( uv ) ); }
// ---------------------------------------------------------------- end ROZU helpers

void main()
{
	SETUP
	float lv = floor( Levels + 0.5 );
	// 0.999 keeps a luma of exactly 1 in the top band.
	float bnd = floor( clamp( L, 0.0, 0.999 ) * lv );
	float t = bnd / max( lv - 1.0, 1.0 );
	vec3 band;
	if( t < 0.01 )
		band = vec3( 0.02 );
	else if( t > 0.99 )
		band = vec3( 0.97 );
	else
		band = hsv2rgb( vec3( fract( Hue_Shift + t * 0.35 ), Saturation, 0.55 + 0.45 * t ) );
	float e = smoothstep( 0.3, 0.6, edgeMag( uv, 1.2 ) ) * Edges;
	// SETUP has read the source at uv already.
	fragColor = finishOver( mix( band, vec3( 0.0 ), e ), a, uv, s4 );
}
