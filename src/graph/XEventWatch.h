#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps what the X server shows drawn while nothing redraws on its own.

    JUCE 7.0.5 reads the X connection only when its socket has data. An event that Xlib has
    already taken in while waiting for a reply (the XSync that follows a destroyed window, the
    OpenGL render thread's round trips) then waits for unrelated traffic: the exposure under a
    drag image that faded out, or under a tooltip or a menu that closed, stays undrawn until the
    mouse next moves, and so would a click read that way. While the plots drew at the live rate
    their traffic hid this; now that they draw only when something changes, it shows. While a
    watch exists, every core event Xlib queues has the framework's dispatch run soon after on
    the message thread.

    Held by every component that draws with OpenGL on demand, through a SharedResourcePointer:
    the first installs the watch on the framework's display, the last removes it. Message thread. */
class XEventWatch
{
public:
    XEventWatch();
    ~XEventWatch();

private:
    JUCE_DECLARE_NON_COPYABLE (XEventWatch)
};
