#include "zuvo_plot.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <sstream>

#include "axis/Axis.cpp"
#include "shaders/ShaderSources.cpp"
#include "textures/TextureImage.cpp"
#include "opengl/GeometryHelpers.cpp"
#include "opengl/OpenGL2DComponent.cpp"
#include "opengl/OpenGL2D.cpp"
