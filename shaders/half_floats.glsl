// Half-float values held in 32-bit floats. A state kept in a half-float target is written as
// an exact half by these fixed rules: the driver's own rounding (OpenGL leaves it open) then
// never touches it. (GLSL 4.10 has no packing functions; the values stay far below the half
// floats' largest.)

// Below 2^-14 the halves are evenly spaced, 2^-24 apart. (Products are rounded exactly in GLSL,
// quotients only within 2.5 ulp: the scalings multiply.)
const float kSmallestNormalHalf = 6.103515625e-05;
const float kHalfSubnormalSteps = 16777216.0;
const float kHalfSubnormalStep = 5.9604644775390625e-08;

// The nearest half float, ties to even.
float asHalf( float v )
{
	if( abs( v ) < kSmallestNormalHalf )
		return roundEven( v * kHalfSubnormalSteps ) * kHalfSubnormalStep;
	// Drop 13 of the 23 mantissa bits, rounding to nearest, ties to even.
	uint bits = floatBitsToUint( v );
	bits += 0xFFFu + ( ( bits >> 13 ) & 1u );
	return uintBitsToFloat( bits & ~0x1FFFu );
}

// The half float toward zero from v. A value that fades toward zero rounded so drops by at least
// a step and comes to rest at exactly 0.
float asHalfTowardZero( float v )
{
	if( abs( v ) < kSmallestNormalHalf )
		return trunc( v * kHalfSubnormalSteps ) * kHalfSubnormalStep;
	// Drop 13 of the 23 mantissa bits.
	return uintBitsToFloat( floatBitsToUint( v ) & ~0x1FFFu );
}

// The half float next to v on the side of goal (v itself when it is one).
float asHalfToward( float v, float goal )
{
	if( abs( v ) < kSmallestNormalHalf )
	{
		float steps = v * kHalfSubnormalSteps;
		return ( goal > v ? ceil( steps ) : floor( steps ) ) * kHalfSubnormalStep;
	}
	uint bits = floatBitsToUint( v );
	uint dropped = bits & 0x1FFFu;
	bits &= ~0x1FFFu;
	// Away from zero when the goal lies beyond v.
	if( dropped != 0u && ( goal > v ) == ( v > 0.0 ) )
		bits += 0x2000u;
	return uintBitsToFloat( bits );
}

// A value v eased from `last` toward the half `goal`, as a half: the one toward zero (as the
// software renderer stores halves), unless that is no closer to the goal than `last`, then the
// next one toward the goal. Rounding alone leaves a band by the goal that an easing never leaves
// (and where it stops depends on its past); this never passes the goal and always gets there.
float asHalfEased( float v, float last, float goal )
{
	float h = asHalfTowardZero( v );
	bool stalled = goal > last ? h <= last : h >= last;
	return goal != last && stalled ? asHalfToward( v, goal ) : h;
}
vec4 asHalfEased( vec4 v, vec4 last, vec4 goal )
{
	return vec4( asHalfEased( v.x, last.x, goal.x ), asHalfEased( v.y, last.y, goal.y ),
	             asHalfEased( v.z, last.z, goal.z ), asHalfEased( v.w, last.w, goal.w ) );
}
