/*
 * Lays out a label and a button, and forwards clicks to a listener held by reference, which must
 * outlive the component.
 */
#include "app/ProbeComponent.h"

ProbeComponent::ProbeComponent (Listener& listenerToTell)
{
    addAndMakeVisible (label);
    addAndMakeVisible (cancelButton);
    cancelButton.onClick = [&listenerToTell] { listenerToTell.probeCancelled(); };
    setSize (250, 50);
}

void ProbeComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    label.setBounds (10, 10, w - 20, 20);
    cancelButton.setBounds (w - 60, h - 30, 50, 20);
}
