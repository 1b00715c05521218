// Look-ups of controls by name, combo selection by text, configurable panels' requests and the
// magic button's quiet state.

#include "TestSupport.h"

#include "ui/widgets/ComponentLookup.h"
#include "ui/widgets/ConfigurableComponent.h"
#include "ui/widgets/MagicButton.h"

// Runs small stack-built components through one call each and checks what comes back. The look-up
// and combo tests pin down which of several candidates wins and what happens on a miss or a null
// parent. The panel test sends one request to listeners that record it, and the button test paints
// into a clear image and looks for drawn pixels.
TEST (ComponentLookup, TheLaterOfTwoEqualNamesIsFound)
{
    juce::Component parent, first, second, other;
    first.setName ("BtnStart");
    second.setName ("BtnStart");
    other.setName ("CboGroup");
    parent.addChildComponent (first);
    parent.addChildComponent (other);
    parent.addChildComponent (second);

    EXPECT_EQ (findChildByName (&parent, "BtnStart"), &second);
    EXPECT_EQ (ConfigurableComponent::findFirstChildByName (&parent, "BtnStart"), &first);
    for (auto* found : { findChildByName (&parent, ""), findChildByName (nullptr, "BtnStart"), findChildByName (&parent, "btnstart"),
                         ConfigurableComponent::findFirstChildByName (&parent, "") })
        EXPECT_EQ (found, nullptr);
}

TEST (ComponentLookup, AComboShowsTheItemOfThatTextOrTheFirstId)
{
    // The ids skip 2, so id and position differ: "1/6 Oct" is the third item but has id 4.
    juce::ComboBox combo;
    combo.addItem ("None", 1);
    combo.addItem ("1/3 Oct", 3);
    combo.addItem ("1/6 Oct", 4);
    struct Changes : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++count; }
        int count = 0;
    } changes;
    combo.addListener (&changes);

    selectComboItemByText (&combo, "1/6 Oct");
    EXPECT_EQ (combo.getSelectedId(), 4);
    // An unknown text does not keep the old choice: the combo goes from id 4 back to id 1.
    selectComboItemByText (&combo, "1/24 Oct");
    EXPECT_EQ (combo.getSelectedId(), 1);
    // Case is ignored here; if it counted, the fallback would give id 1 instead of 3.
    selectComboItemByText (&combo, "1/3 OCT");
    EXPECT_EQ (combo.getSelectedId(), 3);
    selectComboItemByText (nullptr, "None");
    // A combo box can deliver its change message later, so the loop has to run before a count of 0
    // means anything.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (changes.count, 0);
    combo.removeListener (&changes);
}

TEST (ConfigurableComponent, RequestsReachEveryListenerWhileNotificationsAreOn)
{
    struct Recorder : ConfigurableComponent::Listener
    {
        void configurationRequested (ConfigurableComponent* source, const juce::StringPairArray& properties) override
        {
            requests.add (source->getName() + ":" + properties.getDescription());
        }
        juce::StringArray requests;
    } first, second;

    ConfigurableComponent panel ("Generator");
    panel.addListener (&first);
    panel.addListener (&second);
    panel.addListener (&first);   // twice: told twice

    juce::StringPairArray request;
    request.set ("signalGenerator", "");
    panel.setNotificationsEnabled (false);
    panel.notifyListeners (&panel, request);
    EXPECT_TRUE (first.requests.isEmpty() && second.requests.isEmpty());

    panel.setNotificationsEnabled (true);
    panel.notifyListeners (&panel, request);
    // Two from this one request. The request sent while notifications were off is dropped, not
    // kept for later, or there would be four.
    EXPECT_EQ (first.requests.size(), 2);
    ASSERT_EQ (second.requests.size(), 1);
    EXPECT_TRUE (second.requests[0].startsWith ("Generator:signalGenerator")) << second.requests[0];
}

TEST (MagicButton, OnlyItsTextShowsUntilTheMouseComes)
{
    MagicButton button ("Btn");
    button.setButtonText ("Mode");
    button.setSize (60, 20);
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (image);
        button.paintEntireComponent (g, false);
    }
    // This point and (57, 17) lie near opposite corners, where a background or an outline would
    // show.
    EXPECT_TRUE (image.getPixelAt (2, 2).isTransparent());
    EXPECT_TRUE (image.getPixelAt (57, 17).isTransparent());

    int textPixels = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 20; ++y)
            textPixels += image.getPixelAt (x, y).isTransparent() ? 0 : 1;
    EXPECT_GT (textPixels, 10);
}
