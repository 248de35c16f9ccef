#version 410 core
// One texel per square block of displacement field texels: the largest displacement length in
// the block. The tile marks then read blocks rather than texels: many small fragments here keep
// the software renderer's lanes busy, where a few large ones would not.
uniform sampler2D displacementTex;  // the displacement the main program reads
uniform bool displacementInRG;      // in rg (the pre-filtered field), else in ba (the physics field)
uniform int blockTexels;            // a block's side in field texels
out vec4 fragColor;

// What a displacement that is not a number, or not finite, counts as: larger than any.
const float kUnbounded = 1.0e30;

void main()
{
	ivec2 last = textureSize( displacementTex, 0 ) - 1;
	ivec2 first = ivec2( gl_FragCoord.xy ) * blockTexels;
	float largest = 0.0;
	for( int y = 0; y < blockTexels; ++y )
		for( int x = 0; x < blockTexels; ++x )
		{
			vec4 texel = texelFetch( displacementTex, min( first + ivec2( x, y ), last ), 0 );
			float len = length( displacementInRG ? texel.rg : texel.ba );
			largest = max( largest, len < kUnbounded ? len : kUnbounded );
		}
	fragColor = vec4( largest );
}
