/*
 * Turns mouse presses on an attached component into listener calls by scaling the stored 0..1
 * bounds to that component's current size, while a label does the drawing.
 */
#include "ui/spl/OpenGLTextButton.h"

namespace OpenGL
{
TextButton::~TextButton()
{
    // Unregisters from the component, which must therefore still exist unless attachTo (nullptr)
    // came first.
    attachTo (nullptr);
}

void TextButton::setListener (Listener* newListener)
{
    const juce::ScopedLock sl (lock);
    listener = newListener;
}

void TextButton::attachTo (juce::Component* component)
{
    if (attached != nullptr)
        attached->removeMouseListener (this);
    attached = component;
    if (attached != nullptr)
        attached->addMouseListener (this, false);
}

void TextButton::setBounds (float x1, float y1, float x2, float y2)
{
    label.setBounds (x1, y1, x2, y2);
    const juce::ScopedLock sl (lock);
    left = x1;
    top = y1;
    right = x2;
    bottom = y2;
}

void TextButton::mouseDown (const juce::MouseEvent& event)
{
    Listener* target = nullptr;
    {
        const juce::ScopedLock sl (lock);
        if (listener == nullptr || event.eventComponent != attached || attached == nullptr)
            return;
        const float w = (float) attached->getWidth(), h = (float) attached->getHeight();
        // With height 100, top 1.0 and bottom 0.8, y must lie between 0 and 20.
        const float x = event.position.x, y = event.position.y;
        // The bounds count y upwards, the mouse downwards; the edges do not count.
        if (left * w < x && x < right * w && h - top * h < y && y < h - bottom * h)
            target = listener;
    }
    // Called after the lock is released, so a slow listener does not block setBounds on another
    // thread.
    if (target != nullptr)
        target->buttonClicked (this);
}
}
