// Windows in a test program meet the X server the way the application meets it.
//
// The framework installs an X error handler that ignores errors only for a standalone
// application; a test program keeps Xlib's default, which ends the process. On a fresh
// virtual display nobody has interned "WM_PROTOCOLS" yet, and the framework then sets a
// window property with atom 0: harmless in the application, fatal here. So the tests get
// the application's handler.

#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

[[maybe_unused]] const auto installed = XSetErrorHandler (ignoreXError);
}
