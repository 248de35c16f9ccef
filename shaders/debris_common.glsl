// The debris state: piece i is texel (i, 0) of each of the four state textures.
uniform sampler2D s0Tex;  // pos.xy, vel.xy in uv
uniform sampler2D s1Tex;  // life, grav, ang, spin
uniform sampler2D s2Tex;  // size, seed, spawned, lifeS
uniform sampler2D s3Tex;  // z, vz, tilt, tspd

// The pieces' own hash, not the library's.
float h21( vec2 p )
{
	vec2 q = fract( p * vec2( 123.34, 456.21 ) );
	q += dot( q, q + 45.32 );
	return fract( q.x * q.y );
}
