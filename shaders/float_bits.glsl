// The mask's blurs pass one half-float value per texel to each other in an RGBA8 texel, seven
// bits a channel. OpenGL lets a driver write either 8-bit value next to a colour (rounding,
// truncation or dithering): each channel is written half a step above an even byte, so it
// stores that byte or the next and the bit it drops is never read. The value comes back
// exactly on any driver, and 8-bit texels are the cheapest for a software renderer to fetch.
// (After half_floats.glsl: the blurs keep the field's half-float precision, rounded toward zero
// by that fixed rule, so they give the same values everywhere.)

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
