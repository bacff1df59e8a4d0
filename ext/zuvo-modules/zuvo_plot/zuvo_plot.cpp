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
#include "gradients/Gradient.cpp"
#include "components/BackgroundGradient.cpp"
#include "components/Grid.cpp"
#include "components/TextureComponent.cpp"
#include "plots/StrokeBuilder.cpp"
#include "plots/DataPlot.cpp"
#include "plots/BarPlot.cpp"
#include "monitor/OpenGLPerformanceMonitor.cpp"
#include "palettes/PaletteTable.cpp"
