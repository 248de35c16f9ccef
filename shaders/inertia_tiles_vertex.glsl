#version 410 core
// The main pass as a grid of square tiles, one class of tiles per draw: a tile of the other
// class collapses to a point outside the view and draws nothing. Six vertices per tile, no
// vertex buffer. The fragments take their coordinate from their window position, so they see
// the same values as under the full-screen quad.
uniform sampler2D inertiaTileTex;  // r: 1 where the inertia may move the picture
uniform vec4 fxViewport;           // the draw's rectangle in window pixels
uniform float tilePixels;          // a tile's side in pixels
uniform float movingTiles;         // 1: draw the moving tiles; 0: the still ones

const vec2 kCorners[6] = vec2[6]( vec2( 0.0, 0.0 ), vec2( 1.0, 0.0 ), vec2( 0.0, 1.0 ),
                                  vec2( 1.0, 0.0 ), vec2( 1.0, 1.0 ), vec2( 0.0, 1.0 ) );

void main()
{
	int columns = textureSize( inertiaTileTex, 0 ).x;
	int tile = gl_VertexID / 6;
	ivec2 cell = ivec2( tile % columns, tile / columns );
	bool moving = texelFetch( inertiaTileTex, cell, 0 ).r > 0.5;
	if( moving != ( movingTiles > 0.5 ) )
	{
		gl_Position = vec4( -2.0, -2.0, 0.0, 1.0 );
		return;
	}
	// The last row and column end at the view's edge; tiles share their edges exactly, so every
	// pixel belongs to one tile.
	vec2 corner = min( ( vec2( cell ) + kCorners[gl_VertexID % 6] ) * tilePixels, fxViewport.zw );
	gl_Position = vec4( corner / fxViewport.zw * 2.0 - 1.0, 0.0, 1.0 );
}
