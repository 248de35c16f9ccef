// The effect's picture scaled to the output, composed as if no piece were there: what every
// pixel outside the pieces' rectangles shows.
uniform sampler2D fxTex;  // the effect's picture at the working size
in vec2 uv;
out vec4 fragColor;

void main()
{
	fragColor = composeLayers( texture( fxTex, uv ), vec4( 0.0 ), vec4( 0.0 ), vec3( 0.0 ), vec3( 0.0 ), 0.0 );
}
