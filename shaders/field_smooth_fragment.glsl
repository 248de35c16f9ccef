// The blur down the columns, eased toward last frame's field (after half_floats.glsl and
// blur_kernels.glsl).
uniform sampler2D maskTex;   // the input pass's mask: coverage and luma
uniform sampler2D prevTex;
uniform float amin;   // least fraction moved per frame
uniform float warm;   // 0 while the previous field is not valid yet
out vec4 fragColor;

void main()
{
	// The mask and last frame's field have this pass's size: the texel itself, without
	// filtering work.
	ivec2 p = ivec2( gl_FragCoord.xy );
	vec4 mask = texelFetch( maskTex, p, 0 );
	vec2 b = blurred( true );
	// Rounded to halves as stored: an unchanged field compares equal to the stored one.
	vec4 c = vec4( mask.r, asHalf( b.x ), asHalf( b.y ), mask.a );
	vec4 prev = texelFetch( prevTex, p, 0 );
	// Large changes are followed at once, small ones ease in at the floor rate, by at least a
	// half-float step: the field reaches the new one whatever its past.
	vec4 f = clamp( amin + smoothstep( 0.06, 0.35, abs( c - prev ) ), 0.0, 1.0 );
	fragColor = warm > 0.5 ? asHalfEased( prev + ( c - prev ) * f, prev, c ) : c;
}
