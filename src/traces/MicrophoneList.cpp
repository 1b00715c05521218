/*
 * Keeps microphone names with their sensitivities, stored as one TAB-separated line each in a text
 * file. The first operation that needs the entries reads the file; changes are made in memory and
 * then saved by write(), and the earlier entries come back when saving fails. Entries stay sorted
 * by name, so an index is good only until the next add or remove. The lock is re-entrant, which
 * lets contains, add and the loader call indexOf while holding it. The file is read once per list
 * object, so copyFactoryMicList has to run before the first access for its copy to be seen.
 */
#include "traces/MicrophoneList.h"

#include "app/Numbers.h"
#include "app/OutsideText.h"
#include "app/SafeFiles.h"
#include "app/SingletonHolder.h"
#include "app/VantorConstants.h"
#include "traces/CurveFiles.h"

#include <algorithm>
#include <cmath>

namespace
{
SingletonHolder<MicrophoneList> listHolder;

const juce::String folderName { "Mics" };
const juce::String fileName { "Mics.txt" };

// A list of a few dozen microphones is a few hundred bytes.
constexpr juce::int64 maximumListBytes = 1024 * 1024;

// NaN fails the first comparison and is refused along with zero, negative and infinite values.
bool isUsableSensitivity (float value)
{
    // "%g" of an infinite value would not read back.
    return value > 0.0f && std::isfinite (value);
}
}

juce::File getMicListFile()
{
    return vantor::getDataFolder().getChildFile (folderName).getChildFile (fileName);
}

juce::File getFactoryMicListFile()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile (folderName)
        .getChildFile (fileName);
}

void copyFactoryMicList()
{
    copyFactoryMicList (getMicListFile(), getFactoryMicListFile());
}

// Acts only while the user has no list yet, so an edited one is not overwritten. createDirectory
// also succeeds for a folder that is already there.
void copyFactoryMicList (const juce::File& userFile, const juce::File& factoryFile)
{
    if (userFile.existsAsFile() || ! factoryFile.existsAsFile())
        return;
    if (userFile.getParentDirectory().createDirectory())
        vantor::CurveFiles::copyFile (factoryFile, userFile);
}

MicrophoneList* MicrophoneList::getInstance()
{
    return listHolder.getOrCreate ([] { return std::make_unique<MicrophoneList> (getMicListFile()); });
}

void MicrophoneList::setInstance (MicrophoneList* newList) { listHolder.reset (newList); }

MicrophoneList::MicrophoneList (const juce::File& listFile) : file (listFile) {}

void MicrophoneList::ensureLoaded()
{
    // The loop below calls indexOf, which calls this method again; with the flag set before the
    // loop, this test ends that recursion.
    if (loaded)
        return;
    // Set first: an unreadable file gives an empty list that is not read again.
    loaded = true;
    // A list saved by another program in a one-byte code page reads as Latin-1.
    juce::String content;
    if (! vantor::OutsideText::readFile (file, maximumListBytes, content))
        return;

    juce::StringArray lines;
    lines.addLines (content);   // LF, CR LF or CR
    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        if (trimmed.isEmpty() || trimmed.startsWithChar (';'))
            continue;

        // Only TAB separates: a comma belongs to the name.
        juce::StringArray fields;
        fields.addTokens (trimmed, "\t", "");
        // Indexing past the end of a StringArray gives an empty string, so a line without a TAB is
        // skipped just below. A line of Left, TAB, 12.5, TAB, spare gives the name Left and the
        // value 12.5; the third field is ignored.
        const auto name = fields[0].trim();
        const auto sensitivityField = fields[1].trim();
        if (name.isEmpty() || sensitivityField.isEmpty())
            continue;

        const auto sensitivity = (float) vantor::Numbers::parseLeadingDouble (sensitivityField);
        // When several lines carry the same name, ignoring case, the first usable one wins.
        if (isUsableSensitivity (sensitivity) && indexOf (name) < 0)
            entries.push_back ({ name, sensitivity });
    }
    sortByName();
}

void MicrophoneList::sortByName()
{
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
                      { return a.name.compareIgnoreCase (b.name) < 0; });
}

bool MicrophoneList::write()
{
    // An empty list is stored as no file at all, which also lets copyFactoryMicList put the
    // factory list in place when it next runs.
    if (entries.empty())
        return vantor::CurveFiles::deleteFile (file);

    // The text is built from the entries alone, so lines starting with ';' and extra fields of a
    // hand-edited file do not survive a save.
    juce::StringArray lines;
    for (const auto& entry : entries)
        lines.add (entry.name + "\t" + vantor::Numbers::formatSignificant (entry.sensitivity));
    return vantor::SafeFiles::writeTextAtomically (file, lines.joinIntoString ("\n"));
}

juce::StringArray MicrophoneList::getNames()
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (entry.name);
    return names;
}

int MicrophoneList::getCount()
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    return (int) entries.size();
}

int MicrophoneList::indexOf (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    if (name.isEmpty())
        return -1;
    ensureLoaded();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name.equalsIgnoreCase (name))
            return (int) i;
    return -1;
}

juce::String MicrophoneList::getName (int index)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index].name : juce::String();
}

float MicrophoneList::getSensitivity (int index)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    // 0 can only mean an index outside the list, since the loader, add and setSensitivity accept
    // nothing but values above 0.
    return juce::isPositiveAndBelow (index, (int) entries.size()) ? entries[(size_t) index].sensitivity : 0.0f;
}

bool MicrophoneList::setSensitivity (int index, float sensitivity)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    if (! isUsableSensitivity (sensitivity))
        return false;
    // An index outside the list still saves the unchanged entries, but the answer is false
    // whatever write() returns.
    if (! juce::isPositiveAndBelow (index, (int) entries.size()))
    {
        write();
        return false;
    }

    // A list that cannot be saved stays as it was, so that memory and file agree.
    const auto before = entries;
    entries[(size_t) index].sensitivity = sensitivity;
    if (write())
        return true;
    entries = before;
    return false;
}

bool MicrophoneList::contains (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    return indexOf (name) >= 0;
}

bool MicrophoneList::add (const juce::String& name, float sensitivity)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    // A name the file would not give back is refused rather than lost at the next start.
    if (name.trim().isEmpty() || name.containsAnyOf ("\t\r\n") || name.trimStart().startsWithChar (';'))
        return false;
    // A name differing only in letter case counts as present: with "Left" in the list, "LEFT" is
    // refused.
    if (! isUsableSensitivity (sensitivity) || indexOf (name) >= 0)
        return false;

    const auto before = entries;
    entries.push_back ({ name, sensitivity });
    // Sorting before the save gives file and memory the same order; entries behind the new one
    // move up by one index.
    sortByName();
    if (write())
        return true;
    entries = before;
    return false;
}

bool MicrophoneList::remove (int index)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    if (index < 0)
        return false;

    const auto before = entries;
    // An index past the last entry removes nothing, yet the list is saved and the answer is that
    // of write().
    if (index < (int) entries.size())
        entries.erase (entries.begin() + index);
    if (write())
        return true;
    // The copy brings back the removed entry at its old position, so earlier indexes hold again.
    entries = before;
    return false;
}
