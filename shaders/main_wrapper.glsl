
void main()
{
	// The pixel's coordinate from its window position rather than an interpolated input: the
	// pass may draw as one quad or as a grid of tiles, and every draw must see the same value.
	vec2 uv0 = ( gl_FragCoord.xy - fxViewport.xy ) / fxViewport.zw;
	vec2 pixelUV = uv0 * maxUV;
	fxUV  = pixelUV;
	fxUV0 = pixelUV;
#if FX_GENERIC_INERTIA
	if( Inertia > kInertiaOnAbove )
	{
		vec2 Dm;
		if( fxInertiaPre > 0.5 )
			Dm = texture( inertiaField, clamp( uv0, 0.0, 1.0 ) ).rg;
		else
		{
			vec2 sum = vec2( 0.0 );
			float wsum = 0.0;
			for( int k = 0; k < kInertiaDiscTaps; ++k )
			{
				float w = inertiaDiscWeight( k );
				sum += w * inertiaD( uv0 + inertiaDiscOffset( k, resolution ) );
				wsum += w;
			}
			Dm = sum / wsum;
		}
		float dl = length( Dm );
		if( dl > 0.02 ) Dm *= 0.02 / dl;
		// Tiny displacements of a body at rest must not shimmer.
		Dm *= smoothstep( kInertiaStill, 0.005, dl );
		fxUV = pixelUV - Dm * Inertia * maxUV;
	}
#endif
	fxMainKyv();
#if FX_MAKE_3D
	if( Studio_3D > kStudio3DOnAbove )
		fragColor = make3DPM( fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7 );
#endif
#if FX_MOTION_REVEAL
	if( Motion_Mode > kMotionModeOnAbove && Motion > kMotionOnAbove )
	{
		// The reveal field covers the picture; it is read undisplaced.
		float mv = smoothstep( 0.02, 0.5, texture( revealField, uv0 ).r );
		fragColor = mix( srcPM( uv0 ), fragColor, mix( 1.0, mv, Motion ) );
	}
#endif
#if FX_BRAND
	fragColor = brandScreen( fragColor, uv0 );
#endif
	fragColor = fxFinite( fragColor );
}
