#version 410 core
uniform sampler2D fieldTex;   // this frame's mask field
uniform sampler2D physVTex;   // last frame: rg spring velocity, b mask small blur, a luma
uniform vec2 fieldTexel;

// Tracked signal: mostly the soft mask, with some luma so that motion inside the silhouette registers.
float sig( vec2 q )
{
	vec4 f = texture( fieldTex, q );
	return 0.75 * f.g + 0.25 * f.a;
}
float prevSig( vec2 q )
{
	vec4 v = texture( physVTex, q );
	return 0.75 * v.b + 0.25 * v.a;
}

// What the flow window needs of the signal at q: its central differences one texel either
// side along x and along y, and its change since the last frame.
vec3 signalChange( vec2 q )
{
	vec2 e = fieldTexel;
	return vec3( sig( q + vec2( e.x, 0.0 ) ) - sig( q - vec2( e.x, 0.0 ) ),
	             sig( q + vec2( 0.0, e.y ) ) - sig( q - vec2( 0.0, e.y ) ),
	             sig( q ) - prevSig( q ) );
}
