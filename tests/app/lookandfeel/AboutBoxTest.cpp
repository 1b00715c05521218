// The About box: its content, its screenshot in each built-in scheme, and its Close button.

#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "app/ComponentAbout.h"

#include "ScreenshotSupport.h"
#include "TestSupport.h"

namespace
{
// Builds the About component by itself and inside a dialog, then checks its texts, its layout,
// what its Close button does and how it looks in each built-in scheme. Labels and button are found
// by walking the component's direct children. Clicks and painting need the message loop, so the
// tests run it before they look at the outcome.
juce::StringArray labelTexts (juce::Component& about)
{
    juce::StringArray texts;
    for (auto* child : about.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            texts.add (label->getText());
    return texts;
}

// Gives nullptr both when no child has the id and when the child that has it is not a button.
juce::Button* findCloseButton (juce::Component& about)
{
    for (auto* child : about.getChildren())
        if (child->getComponentID() == ComponentAbout::closeButtonId)
            return dynamic_cast<juce::Button*> (child);
    return nullptr;
}

/** A dialog like the one the About command opens, telling when its close button acts. */
struct AboutDialog : juce::DialogWindow
{
    explicit AboutDialog (juce::Colour background) : juce::DialogWindow ("About", background, false, true)
    {
        setUsingNativeTitleBar (false);
        // The window owns the content and deletes it, and takes its size from it.
        setContentOwned (new ComponentAbout(), true);
    }
    // Only takes note and leaves the window open, so a test can tell this way of closing from the
    // end of a modal state.
    void closeButtonPressed() override { closed = true; }
    bool closed = false;
};

TEST (AboutBox, ShowsTitleVersionAndNotice)
{
    ComponentAbout about;
    EXPECT_EQ (about.getName(), "About Vantor v8");
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (0, 0, 400, 270));

    const auto texts = labelTexts (about);
    // Stops the test here if the count is wrong, since the lines below index into the list. The
    // texts come in the order of the child components.
    ASSERT_EQ (texts.size(), 4);
    EXPECT_EQ (texts[0], "Vantor v8");
    EXPECT_EQ (texts[1], "Version: 8.2.2.1");
    EXPECT_TRUE (texts[2].startsWith ("Copyright"));
    EXPECT_TRUE (texts[3].containsIgnoreCase ("prohibited"));

    auto* close = findCloseButton (about);
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getButtonText(), "Close");
    // Centred in the width of 400: 170 + 60 / 2 = 200.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (170, 240, 60, 19));
}

TEST (AboutBox, CloseEndsAModalDialogWithOneAndClosesAPlainOne)
{
    AboutDialog modal (juce::Colours::black);
    modal.setVisible (true);
    // Stays at -1 until the callback has run, which is what the wait below looks for.
    int result = -1;
    // The last argument keeps the framework from deleting the dialog when it is dismissed; it
    // lives on the stack.
    modal.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
    // triggerClick only posts the click, so nothing happens until the message loop runs.
    findCloseButton (*modal.getContentComponent())->triggerClick();
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return result >= 0; }));
    EXPECT_EQ (result, 1);
    // A modal dialog ends through its result alone; the close button handler must not be called as
    // well.
    EXPECT_FALSE (modal.closed);

    AboutDialog plain (juce::Colours::black);
    plain.setVisible (true);
    findCloseButton (*plain.getContentComponent())->triggerClick();
    EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return plain.closed; }));
}

TEST (AboutBox, ScreenshotInEachBuiltInScheme)
{
    vantor::test::ScopedFreshHome home;
    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes (lookAndFeel);
    // Declared after the look-and-feel, so it ends first and the default never refers to a
    // destroyed object.
    vantor::test::ScopedDefaultLookAndFeel asDefault (lookAndFeel);

    for (const auto& schemeName : { ColorSchemeController::defaultDarkName, ColorSchemeController::defaultLightName })
    {
        ASSERT_TRUE (schemes.selectScheme (schemeName));
        // Has to be read after the scheme is selected, since that is what sets the colour.
        const auto background = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
        AboutDialog dialog (background);
        dialog.setVisible (true);
        vantor::test::runMessageLoopFor (50);

        juce::Image shot;
        const auto file = vantor::test::saveScreenshot (dialog, "about-" + vantor::test::fileStem (schemeName), shot);
        EXPECT_GT (file.getSize(), 1000) << schemeName;

        // The logo sits centred at the top of the content; the corners keep the background.
        const auto content = dialog.getContentComponent()->getBoundsInParent();
        EXPECT_EQ (shot.getPixelAt (content.getX() + 5, content.getY() + 5), background) << schemeName;
        EXPECT_NE (shot.getPixelAt (content.getCentreX() - 60, content.getY() + 36), background) << schemeName;
    }
}
}
