
vec2 fxUV;
vec2 fxUV0;
uniform sampler2D revealField;
uniform sampler2D inertiaField;
uniform float fxInertiaPre;
uniform vec4 fxViewport;  // the draw's rectangle in window pixels: x, y, width, height
