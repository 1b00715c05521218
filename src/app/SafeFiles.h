#pragma once

#include <juce_core/juce_core.h>

/** Rules for names that become file paths, and writes that never lose the old file.

    Every name that comes from a user, a file or a peer and is turned into a path goes
    through isPlainFileName / resolveChildFile; every file is written through a temporary
    file in the same folder that then replaces the target. */
namespace vantor::SafeFiles
{
/** True for a name usable as one file name: not empty, not "." or "..", no folder
    separator, no control character. */
bool isPlainFileName (const juce::String& name);

/** The file of that plain name inside the folder, or an invalid File when the name is
    not plain or would resolve outside the folder. When a file whose name differs only in
    letter case exists already, that file is returned, so that names compare the way the
    user sees them whatever the file system does. */
juce::File resolveChildFile (const juce::File& folder, const juce::String& name);

/** True when both paths name one existing file or folder (same device and inode): where the
    file system ignores letter case "Trace 1" and "trace 1" are one, on Linux two. */
bool isSameFile (const juce::File& a, const juce::File& b);

/** Writes the text through a temporary sibling that then replaces the target.
    The old file stays untouched when anything fails.

    The temporary sibling is named ".<target name>.<8 hex digits>.tmp": hidden, and with an
    extension no reader takes for data, so that one left behind by a killed process is never
    listed as a configuration, a trace or a curve. removeStaleTemporaries clears them away. */
bool writeTextAtomically (const juce::File& target, const juce::String& text);

/** Writes the bytes the same way. */
bool writeBytesAtomically (const juce::File& target, const void* data, size_t numBytes);

/** Moves the file into the folder under its own name, or, when that name is taken, the
    first free "<stem> (2)<ext>", "<stem> (3)<ext>" ...; never replaces a file. The moved file,
    or an invalid File when the move failed (the source then stays). */
juce::File moveToFreshName (const juce::File& source, const juce::File& folder);

/** A fresh temporary sibling's name for the target, as described above. */
juce::File makeTemporarySibling (const juce::File& target);

/** True for a name that makeTemporarySibling gives, or that the framework's temporary files
    gave in earlier versions ("<stem>_temp<8 hex digits><ext>") while "<stem><ext>" exists
    beside it. */
bool isStaleTemporary (const juce::File& file);

/** Deletes the stale temporaries in the folder and its sub-folders (at start, when no write
    can be running); the number deleted. */
int removeStaleTemporaries (const juce::File& folder);
}
