// The framework's file chooser as the imports open it, in each built-in skin: what the X
// server shows of its file list, the file names against the list's background.

#include "TestSupport.h"
#include "XDriver.h"

#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "ui/widgets/OpenFileChooser.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <map>

using namespace vantor::test;

namespace
{
juce::FileChooserDialogBox* findChooser()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    auto* box = modal != nullptr ? dynamic_cast<juce::FileChooserDialogBox*> (modal->getTopLevelComponent()) : nullptr;
    return box != nullptr && box->isShowing() ? box : nullptr;
}

template <typename Type>
Type* findOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* deeper = findOfType<Type> (*child))
            return deeper;
    }
    return nullptr;
}

/** The colour most pixels of that area have: the background. */
juce::Colour commonestColour (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    const auto most = std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; });
    return most != counts.end() ? juce::Colour (most->first) : juce::Colour();
}

/** WCAG's relative luminance of a colour. */
double luminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

/** WCAG's contrast ratio of two colours, 1 (the same) to 21 (black and white). */
double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}
}

TEST (OpenFileChooser, FileNamesStandOutFromTheListInEverySkin)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";

    ScopedFreshHome home;
    const auto folder = home.getHome().getChildFile ("curves");
    ASSERT_TRUE (folder.createDirectory());
    for (const auto* name : { "Hall.crv", "Room EQ.crv", "Stage.txt" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("100\t0\n"));

    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes (lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    for (const auto& schemeName : { ColorSchemeController::defaultDarkName, ColorSchemeController::defaultLightName })
    {
        ASSERT_TRUE (schemes.selectScheme (schemeName));
        bool answered = false;
        OpenFileChooser::chooseFile ("Import Mic Curve", folder, "*.crv;*.txt", [&] (const juce::File&) { answered = true; });
        ASSERT_TRUE (runMessageLoopUntil ([] { return findChooser() != nullptr; }));
        auto* chooser = findChooser();
        auto* list = findOfType<juce::FileListComponent> (*chooser);
        ASSERT_NE (list, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return list->getModel()->getNumRows() == 3; }));

        XDriver driver (*chooser);
        juce::Image shot;
        const auto rowInWindow = [&] (int row)
        {
            return chooser->getLocalArea (list, list->getRowPosition (row, true));
        };
        // The rows are drawn once the list has read the folder: shots until two agree.
        ASSERT_TRUE (runMessageLoopUntil ([&]
        {
            chooser->repaint();
            const auto previous = shot;
            shot = driver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "chooser-" + schemeName.toLowerCase().replaceCharacter (' ', '-'));
            if (! shot.isValid() || ! previous.isValid())
                return false;
            const auto r = rowInWindow (1);
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    if (shot.getPixelAt (x, y) != previous.getPixelAt (x, y))
                        return false;
            return true;
        }, 10000));

        // Each name: its darkest or lightest pixel against the row's background, as a user
        // reads it; WCAG asks at least 4.5 of body text.
        for (int row = 0; row < 3; ++row)
        {
            const auto r = rowInWindow (row);
            const auto background = commonestColour (shot, r);
            double best = 1.0;
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX() + r.getHeight(); x < r.getX() + r.getWidth() / 3; ++x)
                    best = juce::jmax (best, contrast (shot.getPixelAt (x, y), background));
            EXPECT_GT (best, 4.5) << schemeName << ", row " << row;
        }

        chooser->exitModalState (0);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return answered; }));
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
