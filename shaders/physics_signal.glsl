#version 410 core
uniform sampler2D fieldTex;   // this frame's mask field
uniform sampler2D physVTex;   // last frame: rg spring velocity, b mask small blur, a luma
uniform sampler2D physTex;    // last frame: rg body velocity, ba spring displacement
uniform vec2 fieldTexel;

// Tracked signal: mostly the soft mask, with some luma so that motion inside the silhouette
// registers. From a mask field value, and from last frame's copy of it in physVTex.
float signalOf( vec4 mask )
{
	return 0.75 * mask.g + 0.25 * mask.a;
}
float lastSignalOf( vec4 v )
{
	return 0.75 * v.b + 0.25 * v.a;
}
