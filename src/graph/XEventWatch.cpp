// The framework's X11 declarations (its display) are offered to a file that asks before the
// framework's header is first read.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "graph/XEventWatch.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/Xlibint.h>

#include <atomic>

namespace
{
using WireToEvent = Bool (*) (Display*, XEvent*, xEvent*);
// Codes 0 and 1 are an error and a reply; the core events follow up to LASTEvent.
constexpr int firstCoreEvent = 2;

::Display* watchedDisplay = nullptr;
WireToEvent previousWireToEvent[LASTEvent] {};
std::atomic<bool> dispatchPosted { false };

void dispatchQueuedEvents()
{
    // Cleared first: an event queued from here on posts the next dispatch.
    dispatchPosted = false;
    if (watchedDisplay != nullptr)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (watchedDisplay));
}

/** Xlib's conversion of every core event it queues, on whichever thread read it, with the
    display locked: no Xlib call from here. */
Bool eventQueued (Display* display, XEvent* event, xEvent* wire)
{
    const Bool queued = previousWireToEvent[wire->u.u.type & 0x7f] (display, event, wire);
    if (queued && ! dispatchPosted.exchange (true))
        juce::MessageManager::callAsync (dispatchQueuedEvents);
    return queued;
}
}

XEventWatch::XEventWatch()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;
    watchedDisplay = display;
    for (int type = firstCoreEvent; type < LASTEvent; ++type)
        previousWireToEvent[type] = XESetWireToEvent (display, type, eventQueued);
}

XEventWatch::~XEventWatch()
{
    if (watchedDisplay == nullptr)
        return;
    for (int type = firstCoreEvent; type < LASTEvent; ++type)
        XESetWireToEvent (watchedDisplay, type, previousWireToEvent[type]);
    watchedDisplay = nullptr;
}
