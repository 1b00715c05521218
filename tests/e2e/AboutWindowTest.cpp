// The About window's life as a user meets it: each "About..." shows it, its Close button and its
// title bar's close button end it for good (a later switch of the view mode does not bring it
// back), and Escape leaves it open.

#include "MenuBarLayout.h"
#include "RunningApp.h"

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };
const juce::String aboutTitle { "About" };

/** Chooses "About..." from the menu (its nth entry) until the About window is on the screen;
    its X id, or empty. */
juce::String openAboutFrom (const juce::String& window, const juce::String& menu, int entry)
{
    juce::String about;
    waitFor ([&] {
        XDriver::xdotool ({ "key", "Escape" });
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        // The keys go to the menu once it is open.
        const auto before = viewableTopWindows().size();
        clickInWindow (window, menuTitle (menu));
        if (! waitFor ([&] { return viewableTopWindows().size() > before; }, 2000))
            return false;
        juce::StringArray keys { "key", "--delay", "60" };
        for (int i = 0; i < entry; ++i)
            keys.add ("Down");
        keys.add ("Return");
        XDriver::xdotool (keys);
        return waitFor ([&] {
            for (const auto& id : windowsTitled (aboutTitle))
                if (windowIsViewable (id))
                    return (about = id).isNotEmpty();
            return false;
        }, 2000);
    }, 20000);
    return about;
}

/** Clicks at that point of the window until no window titled "About" exists any more (a
    hidden window would still be listed). */
bool clickUntilAboutIsGone (const juce::String& about, juce::Point<int> point)
{
    return waitFor ([&] {
        if (windowIsViewable (about))
            clickInWindow (about, point);
        return waitFor ([] { return windowsTitled (aboutTitle).isEmpty(); }, 1500);
    }, 10000);
}
}

TEST (EndToEnd, TheAboutWindowShowsForEachAboutAndItsClosesEndIt)
{
    ScopedFreshHome home;
    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = waitForMainWindow();
    ASSERT_TRUE (window.isNotEmpty()) << "no main window";
    ASSERT_TRUE (waitFor ([] { return ! wideWindowTitledExists (alertTitle, 0); }, 30000)) << "the splash stayed";

    // File > "About...": Escape leaves it; its Close button ends it.
    auto about = openAboutFrom (window, "File", 1);
    ASSERT_TRUE (about.isNotEmpty()) << "File > About... showed nothing";
    settledScreenshotOfWindow ("root", artefacts, "aboutFromFile");
    keysToWindow (about, "Escape");
    EXPECT_FALSE (waitFor ([&] { return ! windowIsViewable (about); }, 1500)) << "Escape closed the About window";
    const auto size = windowGeometry (about);
    EXPECT_TRUE (clickUntilAboutIsGone (about, { size.getWidth() / 2, size.getHeight() - 22 }))
        << "the Close button did not end the About window";

    // Help > "About...": shown again; its title bar's close button ends it.
    about = openAboutFrom (window, "Help", 2);
    ASSERT_TRUE (about.isNotEmpty()) << "Help > About... after a closed one showed nothing";
    settledScreenshotOfWindow ("root", artefacts, "aboutFromHelp");
    EXPECT_TRUE (clickUntilAboutIsGone (about, { windowGeometry (about).getWidth() - 15, 11 }))
        << "the title bar's close button did not end the About window";

    // A switch of the view mode there and back shows no About window.
    for (const auto* key : { "i", "r" })
    {
        const auto before = screenshotOfWindow ("root", artefacts, "probe");
        EXPECT_TRUE (waitFor ([&] {
            keysToWindow (window, key);
            return waitFor ([&] { return ! sameImages (screenshotOfWindow ("root", artefacts, "probe"), before); }, 2000);
        }, 20000)) << "the key " << key << " did not switch the view mode";
        settledScreenshotOfWindow ("root", artefacts, juce::String ("aboutAfterMode-") + key);
        EXPECT_TRUE (windowsTitled (aboutTitle).isEmpty()) << "a closed About window came back after the key " << key;
    }
}
