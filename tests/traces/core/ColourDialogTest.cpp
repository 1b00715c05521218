/*
 * Drives the modal colour picker the way a user would: opens it, finds its buttons by name in the
 * component tree, clicks them and pumps the message loop until the dialog has gone. What the
 * picker reports lands in a recording listener, which the tests then compare with the values they
 * opened it with. The last test needs no dialog and checks the layout and colours of the swatch
 * button.
 */
#include "TestSupport.h"

#include "app/CColorPool.h"
#include "app/ConfigStore.h"
#include "traces/CColorButton.h"
#include "traces/CColorSelectorDlg.h"

#include <gtest/gtest.h>

using namespace vantor::test;

namespace
{
struct RecordingListener : CColorSelectorDlg::Listener
{
    // Copies the values out during the callback, because the dialog may be gone by the time a test
    // compares them.
    void colourChosen (CColorSelectorDlg& dialog) override
    {
        ++calls;
        colour = dialog.getSelectedColour();
        index = dialog.getIndex();
    }
    int calls = 0;
    juce::Colour colour;
    int index = -1;
};

class ColourDialog : public ::testing::Test
{
protected:
    ~ColourDialog() override
    {
        // This body runs before the members are destroyed, so both singletons go while the fresh
        // home still exists.
        CColorPool::deleteInstance();
        ConfigStore::deleteInstance();
    }

    static CColorSelectorDlg* openDialog()
    {
        // Gives nullptr both when nothing is modal and when the modal component is of another
        // type, so the tests read nullptr as "closed".
        return dynamic_cast<CColorSelectorDlg*> (juce::Component::getCurrentlyModalComponent());
    }

    static juce::Button* findButton (juce::Component& root, const juce::String& name)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getName() == name)
                return button;
            // Depth first, so a button nested in a child's subtree is found before a later
            // sibling.
            if (auto* found = findButton (*child, name))
                return found;
        }
        return nullptr;
    }

    ScopedFreshHome home;
    RecordingListener listener;
};
}

TEST_F (ColourDialog, ApplyHandsAnOpaqueColourAndTheIndexToTheListener)
{
    // The alpha of 0x80 goes in on purpose: the listener must get 0xff336699, the same RGB made
    // opaque.
    openColourPicker (&listener, 7, juce::Colour (0x80336699));
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Color Selection");
    auto* content = dialog->getContentComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getBounds().withZeroOrigin(), juce::Rectangle<int> (300, 350));
    auto* apply = findButton (*content, "Apply");
    auto* cancel = findButton (*content, "Cancel");
    ASSERT_NE (apply, nullptr);
    ASSERT_NE (cancel, nullptr);
    EXPECT_EQ (apply->getBounds(), juce::Rectangle<int> (85, 321, 60, 19));
    EXPECT_EQ (cancel->getBounds(), juce::Rectangle<int> (155, 321, 60, 19));
    EXPECT_TRUE (apply->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));

    apply->triggerClick();
    // triggerClick only posts the click, so nothing has happened until the message loop runs.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return listener.calls == 1 && openDialog() == nullptr; }));
    EXPECT_EQ (listener.index, 7);
    EXPECT_EQ (listener.colour.getARGB(), 0xff336699u);   // no alpha control: opaque
}

TEST_F (ColourDialog, CancelAndTheCloseButtonNeverCallTheListener)
{
    openColourPicker (&listener, 1, juce::Colours::red);
    auto* cancel = findButton (*openDialog()->getContentComponent(), "Cancel");
    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return openDialog() == nullptr; }));

    openColourPicker (&listener, 2, juce::Colours::green);
    ASSERT_NE (openDialog(), nullptr);
    openDialog()->closeButtonPressed();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return openDialog() == nullptr; }));
    EXPECT_EQ (listener.calls, 0);
}

TEST (CColorButton, KeepsItsSwatchCentred)
{
    CColorButton swatch;
    swatch.setSize (100, 41);
    // (100 - 25) / 2 = 37.5 is expected as 38, while (41 - 15) / 2 = 13 is exact.
    EXPECT_EQ (swatch.getButton().getBounds(), juce::Rectangle<int> (38, 13, 25, 15));
    EXPECT_EQ (swatch.getButton().getName(), "Colour");
    swatch.setColour (juce::Colours::orange);
    EXPECT_EQ (swatch.getButton().findColour (juce::DrawableButton::backgroundColourId), juce::Colours::orange);
    EXPECT_EQ (swatch.getButton().findColour (juce::DrawableButton::backgroundOnColourId), juce::Colours::orange);
}
