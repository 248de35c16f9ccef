// The blur across the rows (after blur_kernels.glsl), into two images of bits; the field
// smoothing pass blurs them down the columns.
layout( location = 0 ) out uint smallOut;
layout( location = 1 ) out uint wideOut;

void main()
{
	vec2 b = blurred( false );
	smallOut = halfBits( b.x );
	wideOut = halfBits( b.y );
}
