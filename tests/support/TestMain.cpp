// Test entry: every test program runs with HOME in a fresh temporary folder and the
// framework initialised on the main thread, which is the message thread.

#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleMock (&argc, argv);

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
    }

    juce::File (juce::String (home)).deleteRecursively();
    return result;
}
