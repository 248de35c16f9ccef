// The mask alone, for effects without a motion field (after field_input.glsl).
out vec4 fragColor;

void main()
{
	fragColor = readInputTaps().mask;
}
