/*
 * Keeps correction curves in memory beside the files they came from. The public operations on
 * curves take the lock, call ensureLoaded and then work through find or addFile, which rely on the
 * lock being held. The names and curves members hold the same set but not in the same order, so
 * they are matched by name and not by index.
 */
#include "traces/MicCorrectionCurveLibrary.h"

#include "app/SingletonHolder.h"
#include "traces/CurveFiles.h"

#include <algorithm>

namespace
{
SingletonHolder<MicCorrectionCurveLibrary> libraryHolder;
}

MicCorrectionCurveLibrary* MicCorrectionCurveLibrary::getInstance()
{
    return libraryHolder.getOrCreate ([] { return std::make_unique<MicCorrectionCurveLibrary> (vantor::CurveFiles::getUserFolder (folderName)); });
}

void MicCorrectionCurveLibrary::setInstance (MicCorrectionCurveLibrary* newLibrary) { libraryHolder.reset (newLibrary); }

MicCorrectionCurveLibrary::MicCorrectionCurveLibrary (const juce::File& libraryFolder) : folder (libraryFolder) {}

void MicCorrectionCurveLibrary::ensureLoaded()
{
    if (loaded)
        return;
    loaded = true;
    names.clear();
    curves.clear();
    for (const auto& file : vantor::CurveFiles::findCurveFiles (folder))
        addFile (file);
    names.sort (true);
}

// Serves both the first scan and imports. A name already present in any letter case is refused, so
// the file met first wins, and nothing is stored until the curve has loaded.
bool MicCorrectionCurveLibrary::addFile (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    if (names.contains (name, true))
        return false;

    auto curve = std::make_unique<CWeighting>();
    if (! curve->loadFromFile (name, file.getFullPathName()))
        return false;

    curves.push_back ({ name, std::move (curve), file });
    names.add (name);
    return true;
}

std::vector<MicCorrectionCurveLibrary::Entry>::iterator MicCorrectionCurveLibrary::find (const juce::String& name)
{
    if (name.isEmpty() || name.equalsIgnoreCase (noneName))
        return curves.end();
    return std::find_if (curves.begin(), curves.end(), [&name] (const Entry& entry) { return entry.name.equalsIgnoreCase (name); });
}

std::unique_ptr<CWeighting> MicCorrectionCurveLibrary::findByName (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    const auto found = find (name);
    if (found == curves.end())
        return {};
    return vantor::CurveFiles::copyWeighting (*found->curve);
}

juce::StringArray MicCorrectionCurveLibrary::getNames()
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    auto list = names;
    list.sort (true);
    list.insert (0, noneName);
    return list;
}

bool MicCorrectionCurveLibrary::importFile (const juce::String& path)
{
    const juce::ScopedLock sl (lock);
    // The scan has to come before the copy is made; otherwise it would pick up the copy itself and
    // addFile would then refuse it as a duplicate.
    ensureLoaded();
    return vantor::CurveFiles::importFile (path, folder, [this] (const juce::File& copy) { return addFile (copy); });
}

void MicCorrectionCurveLibrary::remove (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    const auto found = find (name);
    if (found == curves.end())
        return;

    vantor::CurveFiles::deleteFile (found->file);
    names.removeString (found->name, true);
    // Erased last, because the lines above still read the file and name through found.
    curves.erase (found);
}
