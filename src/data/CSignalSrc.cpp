/*
 * Passes registration and notification to a JUCE listener list, so a listener may remove itself
 * while being called.
 */
#include "data/CSignalSrc.h"

void CSignalSrc::addListener (Listener* listener)
{
    listeners.add (listener);
}

void CSignalSrc::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void CSignalSrc::notifyListeners (const std::function<void (Listener&)>& operation)
{
    listeners.call (operation);
}
