#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vantor
{
/** Moves files and folders into the desktop's trash, laid out as the desktops' shared trash
    layout (freedesktop.org), so that every file manager lists them and can put them back.

    An item on the file system of the home trash ("$XDG_DATA_HOME/Trash", by default
    "~/.local/share/Trash") goes there; an item on another mount goes to that mount's
    "$topdir/.Trash/$uid" (when "$topdir/.Trash" is a real folder with the sticky bit) or
    else "$topdir/.Trash-$uid". The item is renamed into "files/" (never copied, so it is
    never half in the trash) after its "info/<name>.trashinfo" was created exclusively; a
    name already in the trash gets ".2", ".3" ... appended. Nothing is deleted: on failure
    the item stays where it was and the result says why.

    Blocking file-system calls only; callable from any thread. */
class FreedesktopTrash
{
public:
    /** Local time of the deletion, as written into the info file. */
    using Clock = std::function<juce::Time()>;

    struct Result
    {
        bool ok = false;
        /** Where the item now lies inside the trash ("files/<name>"). */
        juce::File trashedFile;
        /** Why it stayed, in words for the user; empty on success. */
        juce::String error;
    };

    explicit FreedesktopTrash (Clock clock = {});

    Result moveToTrash (const juce::File& item) const;

    /** "$XDG_DATA_HOME/Trash", or "$HOME/.local/share/Trash" when that variable is unset or
        not absolute. */
    static juce::File getHomeTrash();

    /** The "Path=" value: the path's UTF-8 bytes with every byte other than letters, digits,
        "-", ".", "_", "~" and "/" written as "%XX". */
    static juce::String encodePath (const juce::String& path);

    /** The "DeletionDate=" value, "YYYY-MM-DDThh:mm:ss" of that local time. */
    static juce::String formatDeletionDate (juce::Time time);

private:
    Clock clock;
};
}
