// Under a bare X server without a window manager, JUCE's windows ask for properties that the
// server does not know; Xlib's default error handler would end the test run for that harmless
// BadAtom. JUCE loads Xlib at run time, so the handler is set through the same library.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
int tolerantXErrorHandler (void*, void*) { return 0; }

class XlibTolerance : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        {
            using ErrorHandler = int (*) (void*, void*);
            using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
            if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler (&tolerantXErrorHandler);
        }
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new XlibTolerance());
} // namespace
