#version 410 core
uniform sampler2D src;
uniform vec2 dir;          // one texel along the blur axis
uniform float passIndex;   // 0 horizontal (reads r), 1 vertical (reads g and b)
in vec2 uv;
out vec4 fragColor;

void main()
{
	vec4 c = texture( src, uv );
	bool vertical = passIndex > 0.5;
	// Small kernel: sigma 2 texels.
	float small = 0.0;
	float smallW = 0.0;
	for( int i = -4; i <= 4; ++i )
	{
		float w = exp( -float( i * i ) / 8.0 );
		vec4 t = texture( src, uv + float( i ) * dir );
		small += w * ( vertical ? t.g : t.r );
		smallW += w;
	}
	// Wide kernel: sigma 12 texels, 15 taps spaced 3 texels apart.
	float wide = 0.0;
	float wideW = 0.0;
	for( int i = -7; i <= 7; ++i )
	{
		float w = exp( -float( i * i ) / 32.0 );
		vec4 t = texture( src, uv + 3.0 * float( i ) * dir );
		wide += w * ( vertical ? t.b : t.r );
		wideW += w;
	}
	fragColor = vec4( c.r, small / smallW, wide / wideW, c.a );
}
