/*
 * Draws a bracket with a toggle beside it and reports clicks on the toggle to one listener.
 * resized() makes the toggle, so the component needs its size before setLinked() can have an
 * effect. The listener is not owned.
 */
#include "ui/controlbar/panels/CLinkedCtrl.h"

CLinkedCtrl::CLinkedCtrl (const juce::String& name) : juce::Component (name) {}

CLinkedCtrl::~CLinkedCtrl()
{
    const juce::ScopedLock sl (linkLock);
    listener = nullptr;
    toggle.reset();
}

void CLinkedCtrl::setListener (ILinkedCtrlListener* newListener)
{
    const juce::ScopedLock sl (linkLock);
    listener = newListener;
}

void CLinkedCtrl::setLinked (bool linked)
{
    const juce::ScopedLock sl (linkLock);
    if (toggle != nullptr)
        toggle->setToggleState (linked, juce::dontSendNotification);
}

bool CLinkedCtrl::isLinked() const
{
    const juce::ScopedLock sl (linkLock);
    return toggle != nullptr && toggle->getToggleState();
}

void CLinkedCtrl::paint (juce::Graphics& g)
{
    if (toggle == nullptr)
        return;
    juce::Path bracket;
    const float bottom = (float) getHeight() - 10.0f;
    bracket.startNewSubPath (5.0f, 10.0f);
    bracket.lineTo (20.0f, 10.0f);
    bracket.lineTo (20.0f, bottom);
    bracket.lineTo (5.0f, bottom);
    // A scheme without the bracket's colour draws it in the label text colour.
    const bool specified = isColourSpecified (bracketColourId) || getLookAndFeel().isColourSpecified (bracketColourId);
    // Asking for a colour id that nobody has set would give black, hence the test of both the
    // component and its look-and-feel first.
    g.setColour (findColour (specified ? (int) bracketColourId : (int) juce::Label::textColourId));
    g.strokePath (bracket, juce::PathStrokeType (2.0f));
}

void CLinkedCtrl::resized()
{
    // The toggle's existence marks the first layout as done; making it again would lose its state.
    if (toggle != nullptr)
        return;
    toggle = std::make_unique<juce::ToggleButton> (juce::String());
    toggle->addListener (this);
    toggle->setToggleState (false, juce::dontSendNotification);
    // In a component of 35 x 80 the toggle goes to x 20, on the bracket's upright line, and y 29.
    toggle->setBounds (getWidth() - 15, getHeight() / 2 - 11, 20, 20);
    addAndMakeVisible (*toggle);
}

void CLinkedCtrl::buttonClicked (juce::Button* button)
{
    const juce::ScopedLock sl (linkLock);
    if (button == toggle.get() && listener != nullptr)
        listener->linkedCtrlChanged (this);
}
