#version 410 core
// One texel per tile of the main pass: 1 where the generic inertia may move the picture. A tile
// is still when every field texel that its pixels' reads of the displacement can reach (the
// low-pass disc, or none for the pre-filtered field, the bilinear footprint of each tap and the
// clamp at the borders) lies in a still block; erring towards "moving" only costs time.
uniform sampler2D blockTex;  // r: 1 for a block of field texels that holds a moving one
uniform int blockTexels;     // a block's side in field texels
uniform vec2 fieldSize;      // the displacement field's size in texels
uniform vec2 tileUV;         // one tile's size in picture uv
uniform vec2 reachUV;        // how far from its pixel a read lands, in picture uv
out vec4 fragColor;

void main()
{
	ivec2 size = ivec2( fieldSize );
	vec2 tile = floor( gl_FragCoord.xy );
	vec2 lo = clamp( tile * tileUV - reachUV, 0.0, 1.0 ) * fieldSize - 0.5;
	vec2 hi = clamp( ( tile + 1.0 ) * tileUV + reachUV, 0.0, 1.0 ) * fieldSize - 0.5;
	// One texel more on each side than the footprint needs, then the blocks holding them.
	ivec2 first = clamp( ivec2( floor( lo ) ) - 1, ivec2( 0 ), size - 1 ) / blockTexels;
	ivec2 last = clamp( ivec2( floor( hi ) ) + 2, ivec2( 0 ), size - 1 ) / blockTexels;
	float moving = 0.0;
	for( int y = first.y; y <= last.y; ++y )
		for( int x = first.x; x <= last.x; ++x )
			moving = max( moving, texelFetch( blockTex, ivec2( x, y ), 0 ).r );
	fragColor = vec4( moving );
}
