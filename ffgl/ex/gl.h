// The one way this code base includes GL.
#pragma once
#include <GL/glew.h>
