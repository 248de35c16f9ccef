// One texel per tile of the main pass: 1 where the generic inertia may move the picture. The
// wrapper's low-passed displacement at a pixel is a weighted mean of its taps' bilinear reads, so
// its length is at most the same mean of the largest displacement each tap can read over the
// tile (its bilinear footprint, the clamp at the borders, one texel more on each side, rounded
// out to blocks). A tile is still when that bound stays below where the wrapper's fade-in starts
// (kInertiaStill, with room for the filtering's rounding): its displacement is then exactly 0. Erring
// towards "moving" only costs time. (After inertia_disc.glsl.)
uniform sampler2D blockTex;  // r: the largest displacement length in a block of field texels
uniform int blockTexels;     // a block's side in field texels
uniform vec2 fieldSize;      // the displacement field's size in texels
uniform vec2 tileUV;         // one tile's size in picture uv
uniform int taps;            // kInertiaDiscTaps: the wrapper's disc over the physics field; 1: one read at the pixel
uniform float aspectYX;      // the resolution.y / resolution.x that makes the disc round
out vec4 fragColor;

const float kStill = kInertiaStill * 0.9;

// The largest displacement that a read anywhere in [lo, hi] (picture uv) can meet.
float largestWithin( vec2 lo, vec2 hi )
{
	ivec2 size = ivec2( fieldSize );
	ivec2 first = clamp( ivec2( floor( clamp( lo, 0.0, 1.0 ) * fieldSize - 0.5 ) ) - 1, ivec2( 0 ), size - 1 );
	ivec2 last = clamp( ivec2( floor( clamp( hi, 0.0, 1.0 ) * fieldSize - 0.5 ) ) + 2, ivec2( 0 ), size - 1 );
	first /= blockTexels;
	last /= blockTexels;
	float largest = 0.0;
	for( int y = first.y; y <= last.y; ++y )
		for( int x = first.x; x <= last.x; ++x )
			largest = max( largest, texelFetch( blockTex, ivec2( x, y ), 0 ).r );
	return largest;
}

void main()
{
	vec2 lo = floor( gl_FragCoord.xy ) * tileUV;
	vec2 hi = lo + tileUV;
	float bound = 0.0;
	float weights = 0.0;
	for( int k = 0; k < taps; ++k )
	{
		vec2 o = inertiaDiscOffset( k, vec2( 1.0, aspectYX ) );
		float w = inertiaDiscWeight( k );
		bound += w * largestWithin( lo + o, hi + o );
		weights += w;
	}
	fragColor = vec4( bound / weights < kStill ? 0.0 : 1.0 );
}
