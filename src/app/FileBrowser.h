#pragma once

#include <juce_core/juce_core.h>

namespace vantor::FileBrowser
{
/** Shows the item in the desktop's file manager: first the file manager's D-Bus call
    "org.freedesktop.FileManager1.ShowItems" (the item selected in its folder) through
    "dbus-send", when a session bus is known; else "xdg-open" on the item's parent folder.

    Programs are started with argument lists, never through a shell, so no character of a
    path is ever read as a command. Returns at once: the programs run on a thread of their
    own. The programs are found on PATH. */
void reveal (const juce::File& item);

/** The same, done on the calling thread; true when one of the programs accepted the job. */
bool revealNow (const juce::File& item);

/** "file://" and the path with every byte other than letters, digits, "-", ".", "_", "~"
    and "/" written as "%XX" (a "," too, which dbus-send reads as an array separator). */
juce::String toFileUri (const juce::File& item);
}
