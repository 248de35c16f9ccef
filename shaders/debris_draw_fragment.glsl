// Visits only the pieces that the binning pass found for this pixel's tile, in piece order.
uniform usampler2D binTex;
uniform vec2 viewOrigin;  // the host viewport's corner in the framebuffer
uniform float tileSize;

void main()
{
	beginPixel();
	uvec3 bits = texelFetch( binTex, ivec2( ( gl_FragCoord.xy - viewOrigin ) / tileSize ), 0 ).xyz;
	for( int w = 0; w < 3; ++w )
	{
		uint b = bits[w];
		while( b != 0u )
		{
			int bit = findLSB( b );
			b &= b - 1u;
			addPiece( w * 32 + bit, true );
		}
	}
	fragColor = composeOutput();
}
