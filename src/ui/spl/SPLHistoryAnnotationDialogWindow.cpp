#include "ui/spl/SPLHistoryAnnotationDialogWindow.h"

namespace SPLHistory
{
namespace
{
constexpr int contentWidth = 289, contentHeight = 137;
}

/** Captions, the opening time and the note editor; the dialog owns the editor and buttons. */
class AnnotationDialogWindow::Content : public juce::Component
{
public:
    Content (AnnotationDialogWindow& o) : owner (o)
    {
        timeValue.setText (owner.created.formatted ("%m/%d/%Y %H:%M:%S"), juce::dontSendNotification);
        timeValue.setJustificationType (juce::Justification::centredLeft);
        for (auto* c : std::initializer_list<juce::Component*> { &timeCaption, &timeValue, &noteCaption, &owner.editor, &owner.ok, &owner.cancel })
            addAndMakeVisible (c);
        setSize (contentWidth, contentHeight);
    }

    void resized() override
    {
        const auto border = timeCaption.getBorderSize();
        const int x = juce::roundToInt (timeCaption.getFont().getStringWidthFloat (timeCaption.getText()))
                      + border.getLeftAndRight() + 15;
        const int w = getWidth() - x - 15;
        timeCaption.setBounds (0, 15, x, 18);
        noteCaption.setBounds (0, 48, x, 18);
        timeValue.setBounds (x, 15, w, 18);
        owner.editor.setBounds (x, 48, w, 18);
        owner.ok.setBounds (getWidth() - 85, getHeight() - 34, 70, 19);
        owner.cancel.setBounds (getWidth() - 170, getHeight() - 34, 70, 19);
    }

private:
    AnnotationDialogWindow& owner;
    juce::Label timeCaption { {}, "System Time:" }, timeValue { "time" }, noteCaption { {}, "Note:" };
};

AnnotationDialogWindow::AnnotationDialogWindow (Listener* l)
    : juce::DialogWindow ("Add Note", juce::Colours::lightgrey, true, true),
      created (juce::Time::getCurrentTime()),
      listener (l)
{
    setColour (backgroundColourId, getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    setUsingNativeTitleBar (false);
    setTitleBarHeight (22);
    editor.setInputRestrictions (160);
    editor.setReturnKeyStartsNewLine (false);
    editor.onReturnKey = [this] { ok.triggerClick(); };
    // The note keeps the focus, and with it Escape: it cancels from there as from the window.
    editor.onEscapeKey = [this] { exitModalState (0); };
    ok.addListener (this);
    cancel.addListener (this);
    setContentOwned (new Content (*this), true);
    setResizable (true, true);
    setResizeLimits (getWidth(), getHeight(), 1500 + getWidth() - contentWidth, getHeight());
}

AnnotationDialogWindow::~AnnotationDialogWindow()
{
    stopTimer();
    // The content lays out the editor and buttons, which are members: it goes first.
    clearContentComponent();
}

void AnnotationDialogWindow::launch()
{
    centreAroundComponent (nullptr, getWidth(), getHeight());
    setVisible (true);
    // The editor takes the focus as soon as the window can give it.
    startTimer (150);
    enterModalState (true, nullptr, true);
}

void AnnotationDialogWindow::timerCallback()
{
    if (! editor.hasKeyboardFocus (false))
        editor.grabKeyboardFocus();
}

void AnnotationDialogWindow::buttonClicked (juce::Button* button)
{
    if (button == &ok && listener != nullptr)
        listener->noteAccepted (this);
    exitModalState (button == &ok ? 1 : 0);
}

void AnnotationDialogWindow::closeButtonPressed()
{
    exitModalState (0);
}

// The framework's own Escape only hides the window.
bool AnnotationDialogWindow::escapeKeyPressed()
{
    exitModalState (0);
    return true;
}
}
