/*
 * Runs the modal colour dialog from opening to dismissal. openColourPicker creates the window on
 * the heap, places it and makes it modal; the constructor fills it with the selector and two
 * buttons that report back to buttonClicked. Each way of closing handled here records whether the
 * colour was applied and then ends the modal state, which also leads to the window's deletion.
 */
#include "traces/CColorSelectorDlg.h"

namespace
{
/** The dialog's content: the selector above the two buttons, 300 x 350. */
class ColourDialogContent : public juce::Component
{
public:
    explicit ColourDialogContent (juce::Colour background)
    {
        selector.setColour (juce::ColourSelector::backgroundColourId, background);
        selector.setBounds (0, 0, 300, 310);
        apply.setBounds (85, 321, 60, 19);
        apply.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
        cancel.setBounds (155, 321, 60, 19);
        addAndMakeVisible (selector);
        addAndMakeVisible (apply);
        addAndMakeVisible (cancel);
        setSize (300, 350);
    }

    CColourSelector selector;
    juce::TextButton apply { "Apply" };
    juce::TextButton cancel { "Cancel" };
};
}

CColorSelectorDlg::CColorSelectorDlg (Listener* dialogListener, int dialogIndex, juce::Colour colour)
    : juce::DialogWindow ("Color Selection",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true),
      chosen (colour), listener (dialogListener), index (dialogIndex)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    auto content = std::make_unique<ColourDialogContent> (getBackgroundColour());
    content->apply.addListener (this);
    content->cancel.addListener (this);
    // Set silently, since the starting colour is not a choice by the user.
    content->selector.setCurrentColour (colour, juce::dontSendNotification);
    // Taken before the content is released to the window. It stays valid as long as the window
    // keeps that content.
    selector = &content->selector;
    setContentOwned (content.release(), true);
}

CColorSelectorDlg::~CColorSelectorDlg() = default;

void CColorSelectorDlg::buttonClicked (juce::Button* button)
{
    // A TextButton's name is the text it was built with, so renaming a button in the content class
    // means changing these comparisons too.
    if (button->getName().equalsIgnoreCase ("Apply"))
    {
        applied = true;
        // Stored before the callback, because the listener reads the colour through
        // getSelectedColour.
        chosen = selector->getCurrentColour();
        if (listener != nullptr)
            listener->colourChosen (*this);
        exitModalState (1);
    }
    else if (button->getName().equalsIgnoreCase ("Cancel"))
    {
        applied = false;
        exitModalState (0);
    }
}

void CColorSelectorDlg::closeButtonPressed()
{
    applied = false;
    exitModalState (0);
}

void openColourPicker (CColorSelectorDlg::Listener* listener, int index, juce::Colour colour)
{
    auto* dialog = new CColorSelectorDlg (listener, index, colour);
    // A listener need not be a component; the cast then gives null, as it does for a null
    // listener.
    auto* owner = dynamic_cast<juce::Component*> (listener);
    dialog->centreAroundComponent (owner, dialog->getWidth(), dialog->getHeight());
    if (owner != nullptr)
        if (auto* top = owner->getTopLevelComponent(); top != nullptr && top->isAlwaysOnTop())
            dialog->setAlwaysOnTop (true);
    // On-top state is settled before the window shows: a modal dialog hidden behind an
    // always-on-top window would block it out of sight.
    dialog->setVisible (true);
    // Deleted by the framework when the modal state ends.
    dialog->enterModalState (true, nullptr, true);
}
