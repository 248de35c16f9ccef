// The mask alone, for effects without a motion field (after field_input.glsl).
layout( location = 0 ) out vec4 maskOut;
layout( location = 1 ) out vec4 coverageOut;

void main()
{
	InputTaps taps = readInputTaps();
	maskOut = taps.mask;
	coverageOut = storedCoverage( taps );
}
