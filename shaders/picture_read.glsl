// Every read of the host's picture, and of the smoothed copy that stands in for it, comes
// through fxPictureRead (p in picture uv, 0..1; part = the texture's share that holds the
// picture). A texture may be larger than its picture and hold anything outside it: reads stop at
// the centres of the picture's outer texels.
//
// A float input may hold NaN or infinity, which a pass that keeps what it reads (the fields, the
// edge smoothing) would keep for good: those passes read through fxPictureAt, where a channel
// that is not finite reads as 0, colours are held where half floats reach (colours above 1 pass)
// and alpha to 0..1. The effect's pass keeps nothing and reads the picture at nine points a
// pixel: it reads as stored and makes its output finite once (fxFinite).
const float kPictureLimit = 65504.0;

// NaN and infinity have an all-ones exponent; tested on the bits so that no compiler assumption
// about NaN can remove the test.
bvec4 fxNonFinite( vec4 c ) { return equal( floatBitsToUint( c ) & uvec4( 0x7f800000u ), uvec4( 0x7f800000u ) ); }

// c, or 0 where any channel is not finite.
vec4 fxFinite( vec4 c ) { return any( fxNonFinite( c ) ) ? vec4( 0.0 ) : c; }

vec4 fxPictureRead( sampler2D picture, vec2 part, vec2 p )
{
	vec2 inset = 0.5 / vec2( textureSize( picture, 0 ) );
	return texture( picture, clamp( clamp( p, 0.0, 1.0 ) * part, inset, part - inset ) );
}

vec4 fxPictureAt( sampler2D picture, vec2 part, vec2 p )
{
	vec4 c = fxPictureRead( picture, part, p );
	c = mix( c, vec4( 0.0 ), fxNonFinite( c ) );
	return clamp( c, vec4( vec3( -kPictureLimit ), 0.0 ), vec4( vec3( kPictureLimit ), 1.0 ) );
}
