// What the physics reads around a texel, from the signal pass's grids: one read per sample.
uniform sampler2D signalTex;
uniform sampler2D neighbourTex;
uniform vec4 signalMap;       // field uv to grid uv: xy scale, zw offset
uniform int signalPadding;    // the grid's margin, in texels

// The flow window's signal differences at q.
vec3 windowSignal( vec2 q )
{
	return texture( signalTex, q * signalMap.xy + signalMap.zw ).rgb;
}

// The same at the centre of a field texel, which may lie outside the field: the grid's texel
// itself, fetched unfiltered and clamped to the edge like the sampler.
vec3 windowSignalAt( ivec2 texel )
{
	ivec2 last = textureSize( signalTex, 0 ) - 1;
	return texelFetch( signalTex, clamp( texel + signalPadding, ivec2( 0 ), last ), 0 ).rgb;
}

// The mask's small blur and the last body velocity at q.
vec3 neighbourAt( vec2 q )
{
	return texture( neighbourTex, q * signalMap.xy + signalMap.zw ).rgb;
}
