// The input's alpha eased over time, over the picture only (after picture_read.glsl).
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform sampler2D prevTex;
uniform float amin;   // least fraction moved per frame
uniform float warm;   // 0 while the previous frame is not valid yet
in vec2 uv;
out vec4 fragColor;

// The alpha, in bytes, eased from `last` toward `goal`: the nearest byte, unless that is still
// `last`, then the next one toward the goal. Rounding alone leaves a band of bytes around the
// goal that the easing never leaves, and where it stops depends on its past; so it gets there.
float easedByte( float last, float eased, float goal )
{
	float byte = floor( eased + 0.5 );
	return byte == last && goal != last ? last + sign( goal - last ) : byte;
}

void main()
{
	vec4 c = fxPictureAt( inputTexture, maxUV, uv );
	vec4 p = texture( prevTex, uv );
	float k = clamp( amin + smoothstep( 0.1, 0.45, abs( c.a - p.a ) ), 0.0, 1.0 );
	float goal = floor( clamp( c.a, 0.0, 1.0 ) * 255.0 + 0.5 );
	float last = floor( p.a * 255.0 + 0.5 );
	float eased = warm > 0.5 ? last + ( goal - last ) * k : goal;
	float byte = easedByte( last, eased, goal );
	// On the way the byte is written a quarter step further on, where a driver stores it or the
	// next one toward the goal (OpenGL lets it write either neighbour): it still moves. Within a
	// step of the goal the goal is written, whatever the driver then stores of it.
	float written = byte == goal ? goal : byte + 0.25 * sign( goal - last );
	// A fading key keeps the colour it had while clearly inside; once the alpha has arrived the
	// input's own colour shows. Before the previous frame is valid its content is undefined, so
	// it is not used then.
	vec3 s = vec3( 0.0 );
	if( c.a > 0.02 || ( byte == goal && c.a > 0.0 ) )
		s = c.rgb / c.a;
	else if( warm > 0.5 && p.a > 1e-3 )
		s = p.rgb / p.a;
	// The colour under the eased alpha, or under the byte where that moved it on.
	float colourAlpha = byte == floor( eased + 0.5 ) ? eased : byte;
	fragColor = vec4( s * ( colourAlpha * ( 1.0 / 255.0 ) ), written * ( 1.0 / 255.0 ) );
}
