// Visits only the pieces that the binning pass found for this pixel's tile: first those that
// only shadow it, then, in piece order, those that can reach it. Tiles without pieces keep what
// the composing pass drew. The software renderer runs every branch of a shader and each loop
// once more than it turns, unless the loop tests at its end; it skips only what follows a
// discard that leaves no pixel of a block.
uniform usampler2D binTex;
uniform vec2 viewOrigin;  // the host viewport's corner in the framebuffer
uniform float tileSize;
uniform float tileRows;

// Takes the lowest piece out of the set; -1 when it was empty.
int nextPiece( inout uvec3 set )
{
	int w = set.x != 0u ? 0 : ( set.y != 0u ? 1 : 2 );
	if( set[w] == 0u )
		return -1;
	int bit = findLSB( set[w] );
	set[w] &= set[w] - 1u;
	return w * 32 + bit;
}

void main()
{
	ivec2 tile = ivec2( ( gl_FragCoord.xy - viewOrigin ) / tileSize );
	uvec3 reach = texelFetch( binTex, tile, 0 ).xyz;
	uvec3 shadow = texelFetch( binTex, tile + ivec2( 0, int( tileRows ) ), 0 ).xyz;
	if( reach == uvec3( 0u ) && shadow == uvec3( 0u ) )
		discard;
	beginPixel();
	if( shadow != uvec3( 0u ) )
	{
		do
			addFloorShadow( nextPiece( shadow ) );
		while( shadow != uvec3( 0u ) );
	}
	if( reach != uvec3( 0u ) )
	{
		do
			addPiece( nextPiece( reach ), true );
		while( reach != uvec3( 0u ) );
	}
	fragColor = composeOutput();
}
