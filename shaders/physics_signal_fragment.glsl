// What the flow window needs of the signal, once per frame: its central differences one texel
// either side along x and along y, and its change since the last frame, on the field's grid
// widened by signalPadding texels on every side. The fields' filtered reads are bilinear with
// breakpoints at texel centres and clamp at the border, and the differences step by whole
// texels, so these are bilinear between texel centres: a filtered read of this grid gives them
// wherever the window samples. Here every read lies on a texel centre, where the filtered read
// is the texel itself: fetched unfiltered, clamped to the edge like the samplers.
// Beside it, on the same grid, what the neighbour velocity reads: the mask's small blur and the
// last body velocity, as 32-bit floats (exact copies of the half floats), which the software
// renderer filters for far less than half floats.
uniform int signalPadding;
layout( location = 0 ) out vec4 signalOut;
layout( location = 1 ) out vec4 neighbourOut;

ivec2 lastTexel;

float signalAt( ivec2 p )
{
	return signalOf( texelFetch( fieldTex, clamp( p, ivec2( 0 ), lastTexel ), 0 ) );
}

void main()
{
	lastTexel = textureSize( fieldTex, 0 ) - 1;
	ivec2 p = ivec2( gl_FragCoord.xy ) - signalPadding;
	ivec2 inside = clamp( p, ivec2( 0 ), lastTexel );
	vec4 mask = texelFetch( fieldTex, inside, 0 );
	float now = signalOf( mask );
	float before = lastSignalOf( texelFetch( physVTex, inside, 0 ) );
	neighbourOut = vec4( mask.g, texelFetch( physTex, inside, 0 ).rg, 0.0 );
	signalOut = vec4( signalAt( p + ivec2( 1, 0 ) ) - signalAt( p - ivec2( 1, 0 ) ),
	                  signalAt( p + ivec2( 0, 1 ) ) - signalAt( p - ivec2( 0, 1 ) ),
	                  now - before, 0.0 );
}
