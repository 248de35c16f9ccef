// The blur across the rows (after blur_kernels.glsl); the field smoothing pass blurs down the
// columns.
out vec4 fragColor;

void main()
{
	fragColor = blurred( false );
}
