// The rectangles of the pieces in order, instance k drawing texel k of the rectangles: every
// pass that draws them covers the same pixels. A rectangle with lo above hi has no area. No
// vertex buffer.
uniform sampler2D rectangleTex;
flat out int piece;
flat out int shadowOnly;
out vec2 uv;
invariant gl_Position;

void main()
{
	piece = gl_InstanceID % 96;
	shadowOnly = gl_InstanceID / 96;
	vec4 r = texelFetch( rectangleTex, ivec2( gl_InstanceID, 0 ), 0 );
	uv = mix( r.xy, r.zw, vec2( float( gl_VertexID & 1 ), float( gl_VertexID >> 1 ) ) );  // a triangle strip
	gl_Position = all( lessThan( r.xy, r.zw ) ) ? vec4( uv * 2.0 - 1.0, 0.0, 1.0 ) : vec4( -2.0, -2.0, 0.0, 1.0 );
}
