// The mask and the motion field from one read of the input (after field_input.glsl).
uniform sampler2D prevTex;
uniform float sens;
uniform float decay;
uniform float warm;
layout( location = 0 ) out vec4 maskOut;
layout( location = 1 ) out vec4 motionOut;
layout( location = 2 ) out vec4 coverageOut;

// The previous field has this pass's size and is read on texel centres: the texel itself,
// fetched unfiltered and clamped to the edge like the sampler, for far less work.
vec4 previous( ivec2 q ) { return texelFetch( prevTex, clamp( q, ivec2( 0 ), textureSize( prevTex, 0 ) - 1 ), 0 ); }

void main()
{
	InputTaps taps = readInputTaps();
	float Lc = taps.colourLuma;
	ivec2 q = ivec2( gl_FragCoord.xy );
	vec4 p = previous( q );
	float thr = mix( 0.14, 0.012, sens );
	float raw = smoothstep( thr, 2.5 * thr + 0.02, abs( Lc - p.b ) ) * warm;
	// The trail spreads into its neighbours and fades.
	float nb = ( previous( q + ivec2( 1, 0 ) ).r + previous( q - ivec2( 1, 0 ) ).r
	           + previous( q + ivec2( 0, 1 ) ).r + previous( q - ivec2( 0, 1 ) ).r ) / 4.0;
	// Written as a half toward zero, the fading trail drops by at least a step: it ends at 0.
	float hist = max( raw, asHalfTowardZero( mix( p.r, nb, 0.5 ) * decay ) );
	maskOut = taps.mask;
	coverageOut = storedCoverage( taps );
	motionOut = vec4( hist, raw, Lc, 1.0 );
}
