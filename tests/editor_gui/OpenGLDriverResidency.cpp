// Mesa's software driver is unloaded at exit before LeakSanitizer looks at the heap; its blocks
// then show as leaks of an unknown module that no suppression can name. Keeping the driver and
// its GLX library loaded for the life of the process lets the leak check see (and suppress) them
// by name, and changes nothing else.
#include <dlfcn.h>

#include <initializer_list>

namespace
{
[[maybe_unused]] const bool driversKeptLoaded = []
{
    for (const auto* library : { "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libGLX_mesa.so.0" })
        dlopen (library, RTLD_NOW | RTLD_NODELETE);
    return true;
}();
} // namespace
