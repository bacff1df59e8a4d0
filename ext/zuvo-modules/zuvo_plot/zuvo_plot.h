/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_plot
  vendor:           korvane
  version:          1.0.3
  name:             zuvo plot rendering
  description:      Axes and scales, shader sources, texture images, the OpenGL 2D component and
                    renderer, and the renderer with its software fallback.
  dependencies:     juce_gui_basics juce_opengl zuvo_async
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>
#include <zuvo_async/zuvo_async.h>

#include "axis/Axis.h"
#include "shaders/ShaderSources.h"
#include "textures/TextureImage.h"
#include "opengl/GeometryHelpers.h"
#include "opengl/OpenGL2DComponent.h"
#include "opengl/OpenGL2D.h"
#include "opengl/OpenGLWithDirect2DFallback.h"
