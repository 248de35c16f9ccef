// The generic inertia's disc averaged once per field texel (after inertia_disc.glsl).
uniform sampler2D physTex;   // ba spring displacement
uniform float aspYX;         // viewport height / width
in vec2 uv;
out vec4 fragColor;

void main()
{
	vec2 Dm = vec2( 0.0 );
	float wsum = 0.0;
	for( int k = 0; k < kInertiaDiscTaps; ++k )
	{
		vec2 o = inertiaDiscOffset( k, vec2( 1.0, aspYX ) );
		float w = inertiaDiscWeight( k );
		Dm += w * texture( physTex, clamp( uv + o, 0.0, 1.0 ) ).ba;
		wsum += w;
	}
	fragColor = vec4( Dm / wsum, 0.0, 1.0 );
}
