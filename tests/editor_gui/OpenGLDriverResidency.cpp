// Keeps Mesa's software driver and the X libraries loaded for the life of the test process.
// Mesa's driver is unloaded at exit before LeakSanitizer looks at the heap, and its blocks then
// show as leaks of an unknown module that no suppression can name; ThreadSanitizer ends the run
// when a library its suppressions name by file is unloaded (JUCE unloads the X libraries with the
// plug-in). Keeping them loaded changes nothing else.
#include <dlfcn.h>

#include <initializer_list>

namespace
{
[[maybe_unused]] const bool librariesKeptLoaded = []
{
    for (const auto* library : { "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libGLX_mesa.so.0", "libX11.so.6",
                                 "libXext.so.6", "libXrandr.so.2", "libXinerama.so.1", "libXcursor.so.1", "libxcb.so.1" })
        dlopen (library, RTLD_NOW | RTLD_NODELETE);
    return true;
}();
} // namespace
