// The flow window's signal differences at q, read from the signal pass's grid: one read per
// window sample.
uniform sampler2D signalTex;
uniform vec4 signalMap;       // field uv to signalTex uv: xy scale, zw offset

vec3 windowSignal( vec2 q )
{
	return texture( signalTex, q * signalMap.xy + signalMap.zw ).rgb;
}
