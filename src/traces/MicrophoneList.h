#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The user's catalogue of measurement microphones: a name and a sensitivity in mV/Pa each,
    kept in "Mics.txt" in the "Mics" folder of the data folder.

    The file is UTF-8 text, one "name<TAB>sensitivity" line per microphone, lines joined by
    "\n" (the last without one), sensitivities in "%g" form (50, 12.5, 0.316228); lines
    beginning with ";" are comments. The list is sorted by name ignoring case; names are unique
    ignoring case and sensitivities are above 0.

    Loaded on first use (a missing file gives an empty list) and rewritten whole, through a
    temporary file that then replaces it, after every change; an empty list deletes the file.
    A change that cannot be saved (read-only folder, full disk) is reported by its caller's
    result and leaves the list as it was, so that nothing seems kept that the next start would
    not find. It sends no notifications. One lock guards the list and the file. */
class MicrophoneList
{
public:
    /** The list on the user's "Mics.txt", created on first use. */
    static MicrophoneList* getInstance();
    /** Replaces the process-wide list (nullptr deletes it). */
    static void setInstance (MicrophoneList* newList);

    /** A list kept in that file; nothing is read before the first use. */
    explicit MicrophoneList (const juce::File& listFile);

    juce::StringArray getNames();
    int getCount();
    /** The index of the name (ignoring case); -1 for an empty or unknown name. Loads the list
        on first use like every other call, so that a source asking first finds its microphone. */
    int indexOf (const juce::String& name);
    /** Empty for an index out of range. */
    juce::String getName (int index);
    /** mV/Pa; 0 for an index out of range. */
    float getSensitivity (int index);
    /** Stores a sensitivity above 0 at a valid index and rewrites the file; true when an entry
        changed and was saved. */
    bool setSensitivity (int index, float sensitivity);
    bool contains (const juce::String& name);
    /** Adds a microphone with a new name (ignoring case) and a sensitivity above 0, sorts the
        list and rewrites the file; false when the file could not be written. Refuses a name the
        file could not give back: empty, holding a TAB or line break, or beginning with ";". */
    bool add (const juce::String& name, float sensitivity);
    /** Removes the entry at a valid index and rewrites the file; false when the file could
        not be written (the entry stays). */
    bool remove (int index);

private:
    struct Entry
    {
        juce::String name;
        float sensitivity;
    };

    void ensureLoaded();
    void sortByName();
    bool write();

    juce::CriticalSection lock;
    const juce::File file;
    bool loaded = false;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (MicrophoneList)
};

/** The user's "Mics.txt": Documents, "Vantor v8", "Mics", "Mics.txt". */
juce::File getMicListFile();

/** The factory list shipped beside the executable: "Mics", "Mics.txt". */
juce::File getFactoryMicListFile();

/** Copies the factory list to the user's place when the user has none (the "Mics" folder is
    created); an existing user list is never replaced. Run once at start-up. */
void copyFactoryMicList();
void copyFactoryMicList (const juce::File& userFile, const juce::File& factoryFile);
