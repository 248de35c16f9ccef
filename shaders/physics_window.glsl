// The flow window's signal read from the padded grid of the signal pass: one read per sample.
uniform sampler2D signalTex;
uniform vec4 signalMap;       // field uv to signalTex uv: xy scale, zw offset

vec3 windowSignal( vec2 q )
{
	return texture( signalTex, q * signalMap.xy + signalMap.zw ).rgb;
}
