// One piece's share of one pixel, for the layers to blend: its colour over the pieces before it
// in front of the body or behind it, its glow added, its floor shadow the largest of all.
flat in int piece;
flat in int shadowOnly;
layout( location = 0 ) out vec4 frontLayer;
layout( location = 1 ) out vec4 backLayer;
layout( location = 2 ) out vec4 glowFrontAndShadow;
layout( location = 3 ) out vec4 glowBackLayer;

void main()
{
	beginPixel();
	if( shadowOnly != 0 )
		addFloorShadow( piece );
	else
		addPiece( piece, true );
	if( frontAcc == vec4( 0.0 ) && backAcc == vec4( 0.0 ) && glowF == vec3( 0.0 ) && glowB == vec3( 0.0 ) &&
	    floorShadow == 0.0 )
		discard;
	frontLayer = frontAcc;
	backLayer = backAcc;
	glowFrontAndShadow = vec4( glowF, floorShadow );
	glowBackLayer = vec4( glowB, 0.0 );
}
