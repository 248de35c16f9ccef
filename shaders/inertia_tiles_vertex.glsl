#version 410 core
// The main pass as a grid of square tiles, one class of tiles per draw, each tile one point as
// wide as a tile: a square with no diagonal through it, so no 4 x 4 block of pixels is shaded
// twice, as a pair of triangles would have it on a software renderer. A tile of the other class
// lies outside the view and draws nothing. No vertex buffer. The fragments take their
// coordinate from their window position, so they see the same values as under the full-screen
// quad.
uniform sampler2D inertiaTileTex;  // r: 1 where the inertia may move the picture
uniform vec4 fxViewport;           // the draw's rectangle in window pixels
uniform float tilePixels;          // a tile's side in pixels; the view is at least that large
uniform float movingTiles;         // 1: draw the moving tiles; 0: the still ones

void main()
{
	int columns = textureSize( inertiaTileTex, 0 ).x;
	ivec2 cell = ivec2( gl_VertexID % columns, gl_VertexID / columns );
	bool moving = texelFetch( inertiaTileTex, cell, 0 ).r > 0.5;
	gl_PointSize = tilePixels;
	if( moving != ( movingTiles > 0.5 ) )
	{
		gl_Position = vec4( -2.0, -2.0, 0.0, 1.0 );
		return;
	}
	// The last row and column, cut by the view's edge, slide back inside it and cover part of
	// the tile before them too; the moving tiles are drawn last, so that part ends up drawn
	// right: a moving program draws a still pixel as the still one does.
	vec2 centre = min( ( vec2( cell ) + 0.5 ) * tilePixels, fxViewport.zw - 0.5 * tilePixels );
	gl_Position = vec4( centre / fxViewport.zw * 2.0 - 1.0, 0.0, 1.0 );
}
