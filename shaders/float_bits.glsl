#version 410 core
// The mask's blurs pass one float per texel to each other as its bits in an R32UI texel. An
// integer texel is written and read as it is, never converted or dithered, so the value comes
// back exactly on any driver.

// The half float toward zero from v. The blurs keep the field's half-float precision by this
// fixed rule (the rounding of a half-float target is the driver's choice), so they give the
// same values everywhere. (GLSL 4.10 has no packing functions; the field's values stay far
// below the half floats' largest.)
float asHalfTowardZero( float v )
{
	// Below 2^-14 the halves are evenly spaced, 2^-24 apart. (Products are rounded exactly in
	// GLSL, quotients only within 2.5 ulp: the scaling multiplies.)
	if( abs( v ) < 6.103515625e-05 )
		return trunc( v * 16777216.0 ) * 5.9604644775390625e-08;
	// Drop 13 of the 23 mantissa bits.
	return uintBitsToFloat( floatBitsToUint( v ) & ~0x1FFFu );
}

// What a blur stores of v.
uint halfBits( float v )
{
	return floatBitsToUint( asHalfTowardZero( v ) );
}

float fromBits( usampler2D source, ivec2 q )
{
	return uintBitsToFloat( texelFetch( source, q, 0 ).r );
}
