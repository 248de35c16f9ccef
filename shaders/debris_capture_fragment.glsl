// Each piece born this frame takes a square chip of the picture around its birth point into
// its 32 x 32 tile; every other tile keeps what it held.
uniform sampler2D fxTex;
uniform sampler2D prevAtlas;
uniform float aspect;
in vec2 uv;
out vec4 fragColor;

void main()
{
	const vec2 tiles = vec2( float( kAtlasColumns ), float( kAtlasRows ) );
	vec2 t = floor( uv * tiles );
	int id = int( t.y ) * kAtlasColumns + int( t.x );
	vec4 S2 = texelFetch( s2Tex, ivec2( id, 0 ), 0 );
	if( S2.z < 0.5 )
	{
		fragColor = texelFetch( prevAtlas, ivec2( gl_FragCoord.xy ), 0 );
		return;
	}
	vec2 loc = fract( uv * tiles ) * 2.0 - 1.0;
	vec2 c = texelFetch( s0Tex, ivec2( id, 0 ), 0 ).xy;
	fragColor = texture( fxTex, c + loc * S2.x * vec2( 1.0 / aspect, 1.0 ) );
}
