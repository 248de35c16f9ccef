// The signal's differences once per frame, on the field's grid widened by signalPadding texels
// on every side. Reads of the fields are bilinear with breakpoints at texel centres and clamp
// at the border, and the differences step by whole texels, so signalChange is bilinear between
// texel centres: a filtered read of this grid equals it wherever the flow window samples.
uniform float signalPadding;
out vec4 fragColor;

void main()
{
	fragColor = vec4( signalChange( ( gl_FragCoord.xy - signalPadding ) * fieldTexel ), 0.0 );
}
