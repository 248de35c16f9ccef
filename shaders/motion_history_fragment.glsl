#version 410 core
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform float thr;
uniform float decay;
uniform float warm;
out vec4 fragColor;

// All three textures have this pass's size and every read lies on a texel centre, where a
// filtered read is the texel itself: fetching it unfiltered, clamped to the edge like the
// sampler, gives the same value for far less work.
vec4 fetch( sampler2D tex, ivec2 q ) { return texelFetch( tex, clamp( q, ivec2( 0 ), textureSize( tex, 0 ) - 1 ), 0 ); }

float luma( vec3 c ) { return dot( c, vec3( 0.299, 0.587, 0.114 ) ); }

bool changed( ivec2 q )
{
	vec4 c = fetch( curTex, q );
	vec4 d = fetch( prevTex, q );
	return max( abs( luma( c.rgb ) - luma( d.rgb ) ), 0.8 * abs( c.a - d.a ) ) >= thr;
}

void main()
{
	ivec2 p = ivec2( gl_FragCoord.xy );
	float n = 0.0;
	for( int j = -1; j <= 1; ++j )
		for( int i = -1; i <= 1; ++i )
			if( changed( p + ivec2( i, j ) ) )
				n += 1.0;
	// One or two changed texels are noise; five or more count fully.
	float raw = smoothstep( 2.5, 5.0, n ) * warm;
	float hb = 0.5 * fetch( histTex, p ).r
	         + 0.125 * ( fetch( histTex, p + ivec2( 2, 0 ) ).r + fetch( histTex, p - ivec2( 2, 0 ) ).r
	                   + fetch( histTex, p + ivec2( 0, 2 ) ).r + fetch( histTex, p - ivec2( 0, 2 ) ).r );
	// The fading trail, in bytes: the nearest byte, but at least one under the spread's, so it
	// always drops and ends at 0 (rounding alone would hold a trail of 6 or less for good at the
	// default decay). Written a quarter step under, where a driver stores it or the byte below
	// (OpenGL lets it write either neighbour), it still only drops; 0 is stored exactly.
	float spread = floor( hb * 255.0 + 0.5 );
	float faded = min( floor( hb * 255.0 * decay + 0.5 ), max( spread - 1.0, 0.0 ) );
	float h = raw * 255.0 > faded ? raw * 255.0 : max( faded - 0.25, 0.0 );
	fragColor = vec4( h * ( 1.0 / 255.0 ), raw, 0.0, 1.0 );
}
