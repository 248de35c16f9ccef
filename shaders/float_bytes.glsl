#version 410 core
// A 32-bit float kept in the four bytes of an RGBA8 texel. The software renderer fetches an
// RGBA8 texel for about half what a float texel costs, and the bytes hold the value exactly, so
// the passes that read one value at many taps (the mask's blurs) read it from bytes.
vec4 toBytes( float v )
{
	uint bits = floatBitsToUint( v );
	return vec4( uvec4( bits, bits >> 8, bits >> 16, bits >> 24 ) & 0xFFu ) / 255.0;
}
float fromBytes( vec4 bytes )
{
	uvec4 b = uvec4( bytes * 255.0 + 0.5 );
	return uintBitsToFloat( b.x | ( b.y << 8 ) | ( b.z << 16 ) | ( b.w << 24 ) );
}

// The half float toward zero from v, as the software renderer stores v in a half-float target:
// the blurs' byte images hold the values their half-float images held, so the field stays the
// same. (GLSL 4.10 has no packing functions; the field's values stay far below the half
// floats' largest.)
float asHalfTowardZero( float v )
{
	const float kQuantumBelowNormals = 1.0 / 16777216.0;  // 2^-24
	if( abs( v ) < 6.103515625e-05 )  // below 2^-14 the halves are evenly spaced
		return trunc( v / kQuantumBelowNormals ) * kQuantumBelowNormals;
	// Drop 13 of the 23 mantissa bits.
	return uintBitsToFloat( floatBitsToUint( v ) & ~0x1FFFu );
}
