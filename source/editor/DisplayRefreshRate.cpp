#include "DisplayRefreshRate.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

double readDisplayRefreshRate()
{
#if JUCE_LINUX
    // Only the few entry points needed, typed as the libraries declare them.
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using DefaultRoot = unsigned long (*) (void*);
    using GetScreenInfo = void* (*) (void*, unsigned long);
    using CurrentRate = short (*) (void*);
    using FreeScreenInfo = void (*) (void*);

    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    if (display.isEmpty())
        return 0.0;

    // Loaded once and kept: the windowing code of the process uses the same libraries.
    static void* const x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    static void* const xrandr = dlopen ("libXrandr.so.2", RTLD_LAZY | RTLD_LOCAL);
    double rate = 0.0;

    if (x11 != nullptr && xrandr != nullptr)
    {
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
        auto defaultRoot = reinterpret_cast<DefaultRoot> (dlsym (x11, "XDefaultRootWindow"));
        auto getScreenInfo = reinterpret_cast<GetScreenInfo> (dlsym (xrandr, "XRRGetScreenInfo"));
        auto currentRate = reinterpret_cast<CurrentRate> (dlsym (xrandr, "XRRConfigCurrentRate"));
        auto freeScreenInfo = reinterpret_cast<FreeScreenInfo> (dlsym (xrandr, "XRRFreeScreenConfigInfo"));

        if (openDisplay != nullptr && closeDisplay != nullptr && defaultRoot != nullptr && getScreenInfo != nullptr
            && currentRate != nullptr && freeScreenInfo != nullptr)
        {
            // A connection of its own: JUCE's is not shared with code outside its windowing layer.
            if (void* connection = openDisplay (nullptr))
            {
                if (void* info = getScreenInfo (connection, defaultRoot (connection)))
                {
                    rate = (double) currentRate (info);
                    freeScreenInfo (info);
                }
                closeDisplay (connection);
            }
        }
    }

    return rate;
#else
    return 0.0;
#endif
}
