// The physics step, after physics_signal.glsl, half_floats.glsl, a windowSignal( q ) that gives
// the signal's central differences along x and y and its change since the last frame at q, the
// same windowSignalAt( texel ) at a field texel's centre, and a neighbourAt( q ) that gives the
// mask field's g and the last body velocity at q.
uniform float dt;
uniform float warm;
uniform float inertia;
in vec2 uv;
layout( location = 0 ) out vec4 physVOut;   // the next physVTex
layout( location = 1 ) out vec4 physOut;    // the next physField

// The Lucas-Kanade sums over the flow window.
float Sxx = 0.0;
float Sxy = 0.0;
float Syy = 0.0;
float Sxt = 0.0;
float Syt = 0.0;

// Adds the window sample i, j with its Gaussian weight, from the signal's differences there.
void addWindowSample( int i, int j, vec3 s )
{
	vec2 g = s.xy / ( 2.0 * fieldTexel );   // spatial gradient, per uv unit
	float t = s.z / dt;                      // temporal derivative, per second
	float w = exp( -0.25 * float( i * i + j * j ) );
	Sxx += g.x * g.x * w;
	Sxy += g.x * g.y * w;
	Syy += g.y * g.y * w;
	Sxt += g.x * t * w;
	Syt += g.y * t * w;
}

void main()
{
	vec2 e = fieldTexel;
	// The fields have this pass's size: the texel itself, without filtering work.
	ivec2 p = ivec2( gl_FragCoord.xy );
	vec4 F = texelFetch( fieldTex, p, 0 );
	vec4 Pp = texelFetch( physTex, p, 0 );
	vec4 Vp = texelFetch( physVTex, p, 0 );

	// Lucas-Kanade over a 5 x 5 window, samples 1.5 texels apart: where both offsets are even
	// the sample lies on a texel centre and the grid's texel is the sample, for about half a
	// filtered read's cost; the others lie between texel centres. (Three loops rather than one
	// with a test, which the compiler would not unroll.)
	for( int j = -2; j <= 2; j += 2 )
		for( int i = -2; i <= 2; i += 2 )
			addWindowSample( i, j, windowSignalAt( p + ivec2( i, j ) * 3 / 2 ) );
	for( int j = -2; j <= 2; j += 2 )
		for( int i = -1; i <= 1; i += 2 )
			addWindowSample( i, j, windowSignal( uv + vec2( float( i ), float( j ) ) * 1.5 * e ) );
	for( int j = -1; j <= 1; j += 2 )
		for( int i = -2; i <= 2; ++i )
			addWindowSample( i, j, windowSignal( uv + vec2( float( i ), float( j ) ) * 1.5 * e ) );

	// Tikhonov-regularised solve.
	float tr = Sxx + Syy;
	float lambda = 0.02 * tr + 0.001;
	float det = ( Sxx + lambda ) * ( Syy + lambda ) - Sxy * Sxy;
	vec2 vn = -vec2( ( Syy + lambda ) * Sxt - Sxy * Syt, ( Sxx + lambda ) * Syt - Sxy * Sxt ) / max( det, 1e-6 );
	vn = clamp( vn, -4.0, 4.0 );
	// Keying and sensor noise is not motion.
	vn *= smoothstep( 0.03, 0.09, length( vn ) );
	// Flow counts only where there is structure to track.
	float cf = smoothstep( 20.0, 200.0, tr ) * warm;

	// Neighbour velocity, preferring velocities from inside the body, so limbs move as a whole.
	vec2 nbr = vec2( 0.0 );
	float msum = 0.0;
	for( int k = 0; k < 8; ++k )
	{
		float ak = 6.28318530718 * float( k ) / 8.0;
		vec2 q = uv + vec2( cos( ak ), sin( ak ) ) * 2.5 * e;
		vec3 n = neighbourAt( q );
		float m = 0.3 + n.x;
		nbr += m * n.yz;
		msum += m;
	}
	nbr /= msum;

	// The body keeps its velocity longer than empty space.
	float inside = smoothstep( 0.3, 0.7, F.g );
	float keep = exp( -dt * mix( 4.0, 1.5, inside ) );
	vec2 vel = mix( mix( nbr, Pp.rg, 0.35 ) * keep, vn, 0.6 * cf ) * warm;
	vec2 acc = clamp( ( vel - Pp.rg ) / dt, -6.0, 6.0 );

	// Damped spring (about 1.6 Hz, damping ratio 0.35), semi-implicit Euler; the
	// body's acceleration pushes the displacement the opposite way.
	float stiffness = 101.0;
	float damping = 2.0 * 0.35 * sqrt( stiffness );
	vec2 sv = Vp.rg + ( -stiffness * Pp.ba - damping * Vp.rg - 3.0 * inertia * acc ) * dt;
	vec2 D = clamp( Pp.ba + sv * dt, -0.08, 0.08 );

	// Written as halves toward zero, velocities and swings that fade come to rest at exactly 0,
	// whatever their past.
	physVOut = vec4( asHalfTowardZero( sv.x * warm ), asHalfTowardZero( sv.y * warm ), F.g, F.a );
	physOut = vec4( asHalfTowardZero( vel.x ), asHalfTowardZero( vel.y ), asHalfTowardZero( D.x * warm ),
	                asHalfTowardZero( D.y * warm ) );
}
