#version 410 core
uniform sampler2D physTex;   // ba spring displacement
uniform float aspYX;         // viewport height / width
in vec2 uv;
out vec4 fragColor;

void main()
{
	// Golden-angle disc of radius 0.04 picture heights, round on screen.
	vec2 Dm = vec2( 0.0 );
	for( int k = 0; k < 9; ++k )
	{
		float ak = 2.39996 * float( k );
		float rk = k == 0 ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
		vec2 o = vec2( cos( ak ) * rk * aspYX, sin( ak ) * rk );
		Dm += ( k == 0 ? 2.0 : 1.0 ) * texture( physTex, clamp( uv + o, 0.0, 1.0 ) ).ba;
	}
	fragColor = vec4( Dm / 10.0, 0.0, 1.0 );
}
