// What the flow window needs of the signal, once per frame: its central differences one texel
// either side along x and along y, and its change since the last frame, on the field's grid
// widened by signalPadding texels on every side. The fields' filtered reads are bilinear with
// breakpoints at texel centres and clamp at the border, and the differences step by whole
// texels, so these are bilinear between texel centres: a filtered read of this grid gives them
// wherever the window samples. Here every read lies on a texel centre, where the filtered read
// is the texel itself: fetched unfiltered, clamped to the edge like the samplers.
uniform int signalPadding;
out vec4 fragColor;

ivec2 lastTexel;

float signalAt( ivec2 p )
{
	return signalOf( texelFetch( fieldTex, clamp( p, ivec2( 0 ), lastTexel ), 0 ) );
}

void main()
{
	lastTexel = textureSize( fieldTex, 0 ) - 1;
	ivec2 p = ivec2( gl_FragCoord.xy ) - signalPadding;
	float now = signalAt( p );
	float before = lastSignalOf( texelFetch( physVTex, clamp( p, ivec2( 0 ), lastTexel ), 0 ) );
	fragColor = vec4( signalAt( p + ivec2( 1, 0 ) ) - signalAt( p - ivec2( 1, 0 ) ),
	                  signalAt( p + ivec2( 0, 1 ) ) - signalAt( p - ivec2( 0, 1 ) ),
	                  now - before, 0.0 );
}
