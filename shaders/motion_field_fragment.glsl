#version 410 core
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;
uniform float warm;
in vec2 uv;
out vec4 fragColor;

// A 2 x 2 pattern inside the field texel, in offsets of a quarter texel.
const vec2 kTaps[4] = vec2[4]( vec2( -1.0, -1.0 ), vec2( 1.0, -1.0 ), vec2( -1.0, 1.0 ), vec2( 1.0, 1.0 ) );

// The previous field has this pass's size and is read on texel centres: the texel itself,
// fetched unfiltered and clamped to the edge like the sampler, for far less work.
vec4 previous( ivec2 q ) { return texelFetch( prevTex, clamp( q, ivec2( 0 ), textureSize( prevTex, 0 ) - 1 ), 0 ); }

void main()
{
	// Luma of the premultiplied colour: transparent areas count as dark.
	vec2 o = fieldTexel / 4.0;
	float Lc = 0.0;
	for( int k = 0; k < 4; ++k )
		Lc += dot( texture( inputTexture, clamp( uv + kTaps[k] * o, 0.0, 1.0 ) * maxUV ).rgb, vec3( 0.299, 0.587, 0.114 ) );
	Lc /= 4.0;
	ivec2 q = ivec2( gl_FragCoord.xy );
	vec4 p = previous( q );
	float thr = mix( 0.14, 0.012, sens );
	float raw = smoothstep( thr, 2.5 * thr + 0.02, abs( Lc - p.b ) ) * warm;
	// The trail spreads into its neighbours and fades.
	float nb = ( previous( q + ivec2( 1, 0 ) ).r + previous( q - ivec2( 1, 0 ) ).r
	           + previous( q + ivec2( 0, 1 ) ).r + previous( q - ivec2( 0, 1 ) ).r ) / 4.0;
	float hist = max( raw, mix( p.r, nb, 0.5 ) * decay );
	fragColor = vec4( hist, raw, Lc, 1.0 );
}
