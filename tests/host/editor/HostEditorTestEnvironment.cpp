// The loaded plug-in writes preferences and the preset "default" into the user's folders: keep
// them in a temporary home for the whole run.
#include "../../zuvo_utilities/TemporaryHome.h"

namespace
{
const bool temporaryHomeIsSet = (arvo::test::TemporaryHome::get(), true);
} // namespace

#include <cstdlib>

namespace
{
// These tests exercise the editor's OpenGL path, also on Mesa's CPU rasteriser (Xvfb), which the
// editor would otherwise leave for the software path.
const bool openGLKeptOnCpuRasterisers = (setenv ("ARVO_OPENGL_ON_SOFTWARE_RASTERISERS", "1", 1), true);
} // namespace
