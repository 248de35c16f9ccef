// The blur across the rows (after blur_kernels.glsl), into two images stored as float_bits.glsl
// says; the field smoothing pass blurs them down the columns.
layout( location = 0 ) out vec4 smallOut;
layout( location = 1 ) out vec4 wideOut;

void main()
{
	vec2 b = blurred( false );
	smallOut = storedHalf( b.x );
	wideOut = storedHalf( b.y );
}
