// Test entry: every test program runs with HOME in a fresh temporary folder and the
// framework initialised on the main thread, which is the message thread.

#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
// The framework installs an X error handler that ignores errors only for a standalone
// application; a test program keeps Xlib's default, which ends the process. On a fresh
// virtual display nobody has interned "WM_PROTOCOLS" yet and the framework then sets a
// window property with atom 0: harmless in the application, fatal here. So every test
// program gets the application's behaviour.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleMock (&argc, argv);
    XSetErrorHandler (ignoreXError);

    // Set before the framework starts so that nothing it caches points at the real home.
    char homeTemplate[] = "/tmp/vantor-test-home-XXXXXX";
    const char* home = ::mkdtemp (homeTemplate);
    if (home == nullptr)
        return 2;
    ::setenv ("HOME", home, 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
        // A fade-out the last test left running (a drop's drag image fades for 120 ms, a
        // bubble for longer) is a window of the animator's own: it goes before the display,
        // as the program's shutdown ends them, or the framework's shutdown crashes on it.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
    }

    juce::File (juce::String (home)).deleteRecursively();
    return result;
}
