// The output from the effect's picture f and the pieces' layers: the picture covers what is
// behind it; the result is always a valid premultiplied colour.
vec4 composeLayers( vec4 f, vec4 front, vec4 back, vec3 glowF, vec3 glowB, float floorShadow )
{
	vec4 gB = vec4( glowB, clamp( max( glowB.r, max( glowB.g, glowB.b ) ), 0.0, 1.0 ) );
	vec4 gF = vec4( glowF, clamp( max( glowF.r, max( glowF.g, glowF.b ) ), 0.0, 1.0 ) );
	vec4 behind = back + gB * ( 1.0 - back.a );
	behind += vec4( 0.0, 0.0, 0.0, floorShadow ) * ( 1.0 - behind.a );
	vec4 res = f + behind * ( 1.0 - f.a );
	vec4 infront = front + gF * ( 1.0 - front.a );
	vec4 o = infront + res * ( 1.0 - infront.a );
	o.a = clamp( o.a, 0.0, 1.0 );
	return vec4( min( max( o.rgb, vec3( 0.0 ) ), vec3( o.a ) ), o.a );
}
