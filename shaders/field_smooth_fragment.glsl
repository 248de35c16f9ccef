// The blur down the columns, eased toward last frame's field (after blur_kernels.glsl).
uniform sampler2D maskTex;   // the input pass's mask: coverage and luma
uniform sampler2D prevTex;
uniform float amin;   // least fraction moved per frame
uniform float warm;   // 0 while the previous field is not valid yet
out vec4 fragColor;

// The nearest half float, ties to even. The blurred field is rounded so before it is eased: a
// half float is stored exactly whatever rounding the driver's half-float targets use, so an
// unchanged field compares equal to the stored one. (GLSL 4.10 has no packing functions; the
// field's values stay far below the half floats' largest.)
float asStored( float v )
{
	// Below 2^-14 the halves are evenly spaced, 2^-24 apart (scaled by products, which GLSL
	// rounds exactly, unlike quotients).
	if( abs( v ) < 6.103515625e-05 )
		return roundEven( v * 16777216.0 ) * 5.9604644775390625e-08;
	// Drop 13 of the 23 mantissa bits, rounding to nearest, ties to even.
	uint bits = floatBitsToUint( v );
	bits += 0xFFFu + ( ( bits >> 13 ) & 1u );
	return uintBitsToFloat( bits & ~0x1FFFu );
}

void main()
{
	// The mask and last frame's field have this pass's size: the texel itself, without
	// filtering work.
	ivec2 p = ivec2( gl_FragCoord.xy );
	vec4 mask = texelFetch( maskTex, p, 0 );
	vec2 b = blurred( true );
	vec4 c = vec4( mask.r, asStored( b.x ), asStored( b.y ), mask.a );
	vec4 prev = texelFetch( prevTex, p, 0 );
	// Large changes are followed at once, small ones ease in at the floor rate.
	vec4 f = clamp( amin + smoothstep( 0.06, 0.35, abs( c - prev ) ), 0.0, 1.0 );
	fragColor = warm > 0.5 ? prev + ( c - prev ) * f : c;
}
