// Empties the layers where the pieces are drawn next; nothing reads them anywhere else.
layout( location = 0 ) out vec4 frontLayer;
layout( location = 1 ) out vec4 backLayer;
layout( location = 2 ) out vec4 glowFrontAndShadow;
layout( location = 3 ) out vec4 glowBackLayer;

void main()
{
	frontLayer = vec4( 0.0 );
	backLayer = vec4( 0.0 );
	glowFrontAndShadow = vec4( 0.0 );
	glowBackLayer = vec4( 0.0 );
}
