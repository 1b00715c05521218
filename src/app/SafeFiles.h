#pragma once

#include <juce_core/juce_core.h>

/** Rules for names that become file paths, and writes that never lose the old file.

    Every name that comes from a user, a file or a peer and is turned into a path goes
    through isPlainFileName / resolveChildFile; every file is written through a temporary
    file in the same folder that then replaces the target. */
namespace vantor::SafeFiles
{
/** True for a name usable as one file name: not empty, not beginning with a dot (that covers
    "." and "..", and a hidden file is never listed again), no folder separator, no control
    character. */
bool isPlainFileName (const juce::String& name);

/** True for a character that a name typed or given for a file may hold: none of the control
    characters and / ? < > \ : * | " (names must stay usable on the file systems a user copies
    them to). */
bool isFileNameCharacter (juce::juce_wchar character);

/** The text made into a file name the way a name field makes a typed one: the characters
    isFileNameCharacter refuses dropped, then the dots and blanks it begins with and the
    blanks it ends with. "../../escape" gives "escape"; empty when nothing is left. */
juce::String toPlainFileName (const juce::String& text);

/** The file of that plain name inside the folder, or an invalid File when the name is
    not plain or would resolve outside the folder. When a file whose name differs only in
    letter case exists already, that file is returned, so that names compare the way the
    user sees them whatever the file system does. */
juce::File resolveChildFile (const juce::File& folder, const juce::String& name);

/** True when both paths name one existing file or folder (same device and inode): where the
    file system ignores letter case "Trace 1" and "trace 1" are one, on Linux two. */
bool isSameFile (const juce::File& a, const juce::File& b);

/** A file written fresh (created, or emptied when it exists) in which a write counts as done
    only when the file system took every byte. The framework's FileOutputStream reports a
    short write, as a full disk gives, as a good one (and flush() says nothing at all), so a
    file cut in the middle passed for complete. Here a write that could not place every byte
    fails, and the stream stays failed: every later write fails too and wasOk() is false. */
class CheckedFileOutputStream : public juce::OutputStream
{
public:
    /** bufferSize 0: every write goes to the file system at once. */
    explicit CheckedFileOutputStream (const juce::File& file, size_t bufferSize = 16384);
    /** Closes the file; what is still buffered is written out first (unchecked: call close()
        for a result). */
    ~CheckedFileOutputStream() override;

    bool openedOk() const noexcept { return fd >= 0; }
    /** True while every byte written so far reached the file system. */
    bool wasOk() const noexcept { return openedOk() && error == 0; }
    /** Why the stream failed (the system's words), or ok. */
    juce::Result getStatus() const;

    /** Writes out the buffer and has the file system put the file on disk; true when all of
        it got there. */
    bool flushChecked();
    /** flushChecked, then closes the file; true when everything written is in the file. */
    bool close();

    void flush() override { flushChecked(); }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }
    bool write (const void* data, size_t numBytes) override;

private:
    bool writeOut (const char* data, size_t numBytes);

    int fd = -1;
    int error = 0;
    juce::HeapBlock<char> buffer;
    size_t bufferSize, buffered = 0;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (CheckedFileOutputStream)
};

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
