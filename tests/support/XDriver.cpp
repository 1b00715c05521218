#include "XDriver.h"

#include "TestSupport.h"
#include "XScreen.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>

namespace vantor::test
{
namespace
{
/** Binds every character of the text that the keyboard map lacks to a spare keycode of its own,
    for the rest of the display's life. xdotool would bind such a character only for the moment
    of its key and undo it straight after: a program that reads the key late (a loaded machine)
    then finds the binding gone and loses the character. */
void bindMissingCharacters (const juce::String& text)
{
    bool anyBeyondAscii = false;
    for (const auto c : text)
        anyBeyondAscii = anyBeyondAscii || c >= 0x80;
    if (! anyBeyondAscii)
        return;   // the keyboard map has them all: no connection needed
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes (display, &minCode, &maxCode);
    const int codes = maxCode - minCode + 1;
    KeySym* map = XGetKeyboardMapping (display, (KeyCode) minCode, codes, &perCode);
    if (map != nullptr)
    {
        const auto isMapped = [&] (KeySym sym) { return std::find (map, map + codes * perCode, sym) != map + codes * perCode; };
        const auto isSpare = [&] (int code)
        {
            const KeySym* syms = map + (code - minCode) * perCode;
            return std::all_of (syms, syms + perCode, [] (KeySym sym) { return sym == NoSymbol; });
        };
        int spare = maxCode;
        for (const auto c : text)
        {
            // Latin-1 keysyms are their code points; the rest of Unicode has keysyms of its own.
            const KeySym sym = c <= 0xff ? (KeySym) c : (KeySym) (0x01000000u | (juce::uint32) c);
            if (c < 0x80 || isMapped (sym))
                continue;
            while (spare >= minCode && ! isSpare (spare))
                --spare;
            if (spare < minCode)
                break;
            KeySym both[] = { sym, sym };
            XChangeKeyboardMapping (display, spare, 2, both, 1);
            map[(spare - minCode) * perCode] = sym;
        }
        XFree (map);
    }
    XSync (display, False);
    XCloseDisplay (display);
}
}

XDriver::XDriver (juce::Component& topLevelWindow) : window (topLevelWindow)
{
    jassert (window.getPeer() != nullptr);
}

juce::String XDriver::getWindowId() const
{
    auto* peer = window.getPeer();
    return peer != nullptr ? juce::String ((juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle()) : juce::String();
}

bool XDriver::xdotool (const juce::StringArray& arguments, int timeoutMs)
{
    if (arguments.size() > 1 && arguments[0] == "type")
        bindMissingCharacters (arguments[arguments.size() - 1]);
    juce::StringArray command ("xdotool");
    command.addArray (arguments);
    return runProgram (command, timeoutMs);
}

bool XDriver::focus()
{
    // A window just put on the desktop may not be mapped yet, and X refuses the focus to an
    // unmapped window: ask again until it takes. The framework must see the focus arrive
    // before keys are sent.
    const auto hasFocus = [this] { return window.hasKeyboardFocus (true) || window.getPeer()->isFocused(); };
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (xdotool ({ "windowfocus", "--sync", getWindowId() }, 2000) && runMessageLoopUntil (hasFocus, 2000))
            return true;
        runMessageLoopFor (50);
    }
    return false;
}

bool XDriver::key (const juce::String& keys)
{
    return xdotool ({ "key", "--delay", "30", keys });
}

bool XDriver::type (const juce::String& text)
{
    return xdotool ({ "type", "--delay", "30", "--", text });
}

bool XDriver::click (juce::Point<int> position)
{
    return xdotool ({ "mousemove", "--window", getWindowId(), juce::String (position.x), juce::String (position.y),
                      "click", "1" });
}

bool XDriver::clickUntil (juce::Component& component, const std::function<bool()>& effect, int waitMs)
{
    for (int attempt = 0; attempt < 3; ++attempt)
        if (click (component) && runMessageLoopUntil (effect, waitMs))
            return true;
    return effect();
}

bool XDriver::keyUntil (const juce::String& keys, const std::function<bool()>& effect, int waitMs)
{
    for (int attempt = 0; attempt < 3; ++attempt)
        if (key (keys) && runMessageLoopUntil (effect, waitMs))
            return true;
    return effect();
}

bool XDriver::doubleClick (juce::Point<int> position)
{
    return xdotool ({ "mousemove", "--window", getWindowId(), juce::String (position.x), juce::String (position.y),
                      "click", "--repeat", "2", "--delay", "60", "1" });
}

bool XDriver::click (juce::Component& component)
{
    return click (window.getLocalPoint (&component, component.getLocalBounds().getCentre()));
}

bool XDriver::press (juce::Point<int> position, int holdMs)
{
    if (! xdotool ({ "mousemove", "--window", getWindowId(), juce::String (position.x), juce::String (position.y),
                     "mousedown", "1" }))
        return false;
    runMessageLoopFor (holdMs);
    return xdotool ({ "mouseup", "1" });
}

juce::Image XDriver::screenshot (const juce::File& artefactFolder, const juce::String& name)
{
    // Whatever was posted (repaints) is drawn first.
    runMessageLoopFor (100);
    return screenshotOfWindow (getWindowId(), artefactFolder, name);
}

bool isTopModalShowing()
{
    auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    return modal != nullptr && modal->isShowing() && modal->getPeer() != nullptr;
}

bool canDriveDisplay()
{
    return std::getenv ("DISPLAY") != nullptr && juce::File ("/usr/bin/xdotool").existsAsFile();
}
juce::AlertWindow* RecordingLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                            const juce::String& button1, const juce::String& button2,
                                                            const juce::String& button3, juce::MessageBoxIconType icon,
                                                            int numButtons, juce::Component* associated)
{
    alerts.add (title + "|" + message + "|" + juce::String ((int) icon));
    return LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, icon, numButtons, associated);
}

juce::AlertWindow* findAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return alert;
    return nullptr;
}
}
