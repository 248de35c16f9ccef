// What the physics reads around a texel, from the signal pass's grids: one read per sample.
uniform sampler2D signalTex;
uniform sampler2D neighbourTex;
uniform vec4 signalMap;       // field uv to grid uv: xy scale, zw offset

// The flow window's signal differences at q.
vec3 windowSignal( vec2 q )
{
	return texture( signalTex, q * signalMap.xy + signalMap.zw ).rgb;
}

// The mask's small blur and the last body velocity at q.
vec3 neighbourAt( vec2 q )
{
	return texture( neighbourTex, q * signalMap.xy + signalMap.zw ).rgb;
}
