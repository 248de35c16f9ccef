#version 410 core
// One texel per tile of the main pass: 1 where the generic inertia may move the picture. A tile
// is still when every field texel that its pixels' low-pass discs can read (the disc, the
// bilinear footprint of each tap and the clamp at the borders) holds a displacement too small to
// show; erring towards "moving" only costs time.
uniform sampler2D physTex;  // ba spring displacement
uniform vec2 tileUV;        // one tile's size in picture uv
uniform vec2 reachUV;       // the disc's radius in picture uv
out vec4 fragColor;

// Below where the wrapper's fade-in starts (0.0015), with room for the filtering's rounding.
const float kStill = 0.0015 * 0.9;

void main()
{
	ivec2 size = textureSize( physTex, 0 );
	vec2 tile = floor( gl_FragCoord.xy );
	vec2 lo = clamp( tile * tileUV - reachUV, 0.0, 1.0 ) * vec2( size ) - 0.5;
	vec2 hi = clamp( ( tile + 1.0 ) * tileUV + reachUV, 0.0, 1.0 ) * vec2( size ) - 0.5;
	// One texel more on each side than the footprint needs.
	ivec2 first = clamp( ivec2( floor( lo ) ) - 1, ivec2( 0 ), size - 1 );
	ivec2 last = clamp( ivec2( floor( hi ) ) + 2, ivec2( 0 ), size - 1 );
	float moving = 0.0;
	for( int y = first.y; y <= last.y; ++y )
		for( int x = first.x; x <= last.x; ++x )
		{
			vec2 d = texelFetch( physTex, ivec2( x, y ), 0 ).ba;
			// Written so that a displacement that is not a number counts as moving.
			if( !( dot( d, d ) < kStill * kStill ) ) moving = 1.0;
		}
	fragColor = vec4( moving );
}
