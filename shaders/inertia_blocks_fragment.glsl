#version 410 core
// One texel per square block of displacement field texels: 1 where some texel of the block holds
// a displacement large enough to show. The tile marks then read blocks rather than texels: many
// small fragments here keep the software renderer's lanes busy, where a few large ones would not.
uniform sampler2D displacementTex;  // the displacement the main program reads
uniform bool displacementInRG;      // in rg (the pre-filtered field), else in ba (the physics field)
uniform int blockTexels;            // a block's side in field texels
out vec4 fragColor;

// Below where the wrapper's fade-in starts (0.0015), with room for the filtering's rounding.
const float kStill = 0.0015 * 0.9;

void main()
{
	ivec2 last = textureSize( displacementTex, 0 ) - 1;
	ivec2 first = ivec2( gl_FragCoord.xy ) * blockTexels;
	float moving = 0.0;
	for( int y = 0; y < blockTexels; ++y )
		for( int x = 0; x < blockTexels; ++x )
		{
			vec4 texel = texelFetch( displacementTex, min( first + ivec2( x, y ), last ), 0 );
			vec2 d = displacementInRG ? texel.rg : texel.ba;
			// Written so that a displacement that is not a number counts as moving.
			if( !( dot( d, d ) < kStill * kStill ) ) moving = 1.0;
		}
	fragColor = vec4( moving );
}
