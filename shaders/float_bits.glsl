#version 410 core
// The mask's blurs pass one half-float value per texel to each other in an RGBA8 texel, seven
// bits a channel. OpenGL lets a driver write either 8-bit value next to a colour (rounding,
// truncation or dithering): each channel is written half a step above an even byte, so it
// stores that byte or the next and the bit it drops is never read. The value comes back
// exactly on any driver, and 8-bit texels are the cheapest for a software renderer to fetch.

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

// What a blur stores of v: the top 19 bits of the float that holds its half-float value (sign,
// exponent and ten mantissa bits; the rest are 0), seven to a channel.
vec4 storedHalf( float v )
{
	uint bits = floatBitsToUint( asHalfTowardZero( v ) ) >> 13;
	uvec4 sevens = uvec4( bits, bits >> 7, bits >> 14, 0u ) & 0x7Fu;
	return ( vec4( sevens * 2u ) + 0.5 ) * ( 1.0 / 255.0 );
}

float fromStored( sampler2D source, ivec2 q )
{
	uvec4 sevens = uvec4( texelFetch( source, q, 0 ) * 255.0 + 0.5 ) >> 1;
	return uintBitsToFloat( ( sevens.x | ( sevens.y << 7 ) | ( sevens.z << 14 ) ) << 13 );
}
