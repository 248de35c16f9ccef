// The generic inertia's low-pass disc: taps on a golden-angle spiral of radius 0.04 picture
// heights, the centre counted twice. `size` is the picture's (x, y) shape, so the disc is round
// on it. The main program and the passes that pre-filter or bound its reads share these, so all
// round alike. The number of taps is kInertiaDiscTaps.
vec2 inertiaDiscOffset( int k, vec2 size )
{
	float ang = 2.39996 * float( k );
	float rr = k == 0 ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
	return vec2( cos( ang ) * rr * size.y / size.x, sin( ang ) * rr );
}
float inertiaDiscWeight( int k ) { return k == 0 ? 2.0 : 1.0; }
