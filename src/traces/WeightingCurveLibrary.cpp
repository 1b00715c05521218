/*
 * Keeps two stores in step: curves holds the objects that look-ups copy, names holds what is
 * listed and decides whether a name is taken. The lists are filled on first use, and the lock is
 * re-entrant, so operations can call each other while holding it. Imported and saved curves both
 * reach the lists by way of a file in the folder and loadFiles; a removal deletes the file and
 * then both entries.
 */
#include "traces/WeightingCurveLibrary.h"

#include "app/Numbers.h"
#include "app/SafeFiles.h"
#include "app/SingletonHolder.h"
#include "dsp/NumericHelpers.h"
#include "traces/CurveFiles.h"
#include "traces/XCurve.h"

#include <cmath>
#include <vector>

namespace
{
SingletonHolder<WeightingCurveLibrary> libraryHolder;

const juce::String xName { "X" };

juce::String inverted (const juce::String& name) { return name + WeightingCurveLibrary::invertedSuffix; }

void insertAt (juce::StringArray& list, int index, const juce::String& name)
{
    list.insert (juce::jmin (index, list.size()), name);
}
}

WeightingCurveLibrary* WeightingCurveLibrary::getInstance()
{
    return libraryHolder.getOrCreate ([] { return std::make_unique<WeightingCurveLibrary> (vantor::CurveFiles::getUserFolder (folderName)); });
}

void WeightingCurveLibrary::setInstance (WeightingCurveLibrary* newLibrary) { libraryHolder.reset (newLibrary); }

WeightingCurveLibrary::WeightingCurveLibrary (const juce::File& libraryFolder) : folder (libraryFolder) {}

void WeightingCurveLibrary::ensureLoaded()
{
    if (! loaded)
        load();
}

void WeightingCurveLibrary::load()
{
    // Set before the work, so that a folder that cannot be written or read is not tried again at
    // every look-up.
    loaded = true;
    names.clear();
    curves.clear();

    // Reserved first, so that user files of these names are not loaded.
    const juce::StringArray fixedNames { noneName, "A", "C", inverted ("A"), inverted ("C") };
    names = fixedNames;

    // B gets curve entries but no place in names here, so findByName can return it without the
    // lists showing it.
    addWithInvertedTwin ("A", std::make_unique<CWeightingA>());
    addWithInvertedTwin ("B", std::make_unique<CWeightingB>());
    addWithInvertedTwin ("C", std::make_unique<CWeightingC>());

    // X must be on disk before the folder is scanned, since it is loaded like a user file.
    writeXCurveIfMissing();
    loadFiles (vantor::CurveFiles::findCurveFiles (folder));

    // Takes the fixed names out so that only the user's names are sorted, then puts them back by
    // position. With Bar and Foo the list becomes None, A, A Inv, Bar, Bar Inv, C, C Inv, X, X
    // Inv, Foo, Foo Inv; with no user curves C moves up to index 3.
    for (const auto& fixed : fixedNames)
        names.removeString (fixed);
    const bool hasX = names.contains (xName, true);
    names.removeString (xName);
    names.removeString (inverted (xName));

    names.sort (true);
    insertAt (names, 0, noneName);
    insertAt (names, 1, "A");
    insertAt (names, 2, inverted ("A"));
    insertAt (names, 5, "C");
    insertAt (names, 6, inverted ("C"));
    if (hasX)
    {
        insertAt (names, 7, xName);
        insertAt (names, 8, inverted (xName));
    }
}

void WeightingCurveLibrary::addWithInvertedTwin (const juce::String& name, std::unique_ptr<CWeighting> curve)
{
    // The copy must be taken before curve is moved into the list; only the copy is inverted.
    auto twin = vantor::CurveFiles::copyWeighting (*curve);
    twin->setInverted (true);
    curves.push_back ({ name, std::move (curve) });
    curves.push_back ({ inverted (name), std::move (twin) });
}

void WeightingCurveLibrary::writeXCurveIfMissing()
{
    if (! folder.createDirectory())
        return;
    const auto file = vantor::CurveFiles::getCurveFile (folder, xName);
    if (! file.exists())
        vantor::SafeFiles::writeTextAtomically (file, vantor::XCurve::makeFileText());
}

int WeightingCurveLibrary::loadFiles (const juce::Array<juce::File>& files)
{
    const juce::ScopedLock sl (lock);
    int count = 0;
    for (const auto& file : files)
    {
        const auto name = file.getFileNameWithoutExtension();
        // Tested anew for each file, so a second file of the same name in one batch is skipped
        // too. There is no ensureLoaded here because load itself calls this method.
        if (names.contains (name, true))
            continue;

        auto curve = std::make_unique<CWeighting>();
        if (! curve->loadFromFile (name, file.getFullPathName()))
            continue;

        addWithInvertedTwin (name, std::move (curve));
        names.add (name);
        names.add (inverted (name));
        ++count;
    }
    return count;
}

std::unique_ptr<CWeighting> WeightingCurveLibrary::findByName (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    if (name.isEmpty() || name.equalsIgnoreCase (noneName))
        return {};

    // The first match wins, and the built-in curves were added first. Copying under the lock gives
    // the caller a curve that outlives a later removal.
    for (const auto& entry : curves)
        if (entry.name.equalsIgnoreCase (name))
            return vantor::CurveFiles::copyWeighting (*entry.curve);
    return {};
}

juce::StringArray WeightingCurveLibrary::getNames (bool userOnly)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    auto list = names;
    if (userOnly)
        for (const auto& fixed : { noneName, juce::String ("A"), juce::String ("C"), xName,
                                   inverted ("A"), inverted ("C"), inverted (xName) })
            list.removeString (fixed);
    return list;
}

bool WeightingCurveLibrary::contains (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    return names.contains (name, true);
}

bool WeightingCurveLibrary::importFile (const juce::String& path)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    return vantor::CurveFiles::importFile (path, folder, [this] (const juce::File& copy) { return loadFiles ({ copy }) > 0; });
}

void WeightingCurveLibrary::remove (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    auto base = name;
    if (base.endsWith (invertedSuffix))
        base = base.upToLastOccurrenceOf (invertedSuffix, false, false);

    // Searching only the user list protects the fixed curves and X: "A Inv" is cut to "A", is not
    // found and nothing happens.
    const auto userNames = getNames (true);
    const int index = userNames.indexOf (base, true);
    if (base.isEmpty() || base.equalsIgnoreCase (noneName) || index < 0)
        return;

    // The listed spelling names the file, whatever case the caller used.
    base = userNames[index];
    vantor::CurveFiles::deleteFile (vantor::CurveFiles::getCurveFile (folder, base));
    removeEntry (base);
    removeEntry (inverted (base));
}

void WeightingCurveLibrary::removeEntry (const juce::String& name)
{
    names.removeString (name, true);
    for (auto it = curves.begin(); it != curves.end(); ++it)
        if (it->name.equalsIgnoreCase (name))
        {
            // erase invalidates the iterator, so the loop must end here.
            curves.erase (it);
            return;
        }
}

bool WeightingCurveLibrary::hasCurveFile (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    const auto file = vantor::CurveFiles::getCurveFile (folder, name);
    return file != juce::File() && file.exists();
}

bool WeightingCurveLibrary::saveTraceAsWeightingCurve (const juce::String& name, ITrace* trace)
{
    // Transfer functions and their live averages only; the curve is their plain magnitude.
    if (trace == nullptr || (trace->getKind() != ITrace::responseKind && trace->getKind() != ITrace::liveAvgResponseKind))
        return false;
    std::vector<float> frequencies;
    std::vector<double> magnitudes;
    if (! trace->getCurvePoints (frequencies, magnitudes))
        return false;
    // Index 0 goes along as bin 0, which the callee leaves out. An existing file is replaced
    // without asking; hasCurveFile lets the caller check beforehand.
    return saveBinsAsWeightingCurve (name, frequencies.data(), magnitudes.data(), (int) frequencies.size(), true);
}

bool WeightingCurveLibrary::saveBinsAsWeightingCurve (const juce::String& name, const float* frequencies,
                                                      const double* levelsDb, int binCount, bool replaceExisting)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    if (name.isEmpty() || names.contains (name, true) || frequencies == nullptr || levelsDb == nullptr)
        return false;
    // Bin 0 (DC) is left out; fewer than 4 points would not load as a curve.
    if (binCount - 1 < 4)
        return false;

    const auto file = vantor::CurveFiles::getCurveFile (folder, name);
    // replaceExisting matters only for a file on disk whose name is not listed; a listed name was
    // refused above.
    if (file == juce::File() || (file.exists() && ! replaceExisting))
        return false;

    // A bin without a value (blanked, or a legacy file's gap) is no point of the curve.
    juce::String text;
    int points = 0;
    for (int bin = 1; bin < binCount; ++bin)
        if (std::isfinite (levelsDb[bin]) && levelsDb[bin] != noValueMarker)
        {
            text << vantor::Numbers::formatFixed (frequencies[bin], 6) << "\t"
                 << vantor::Numbers::formatFixed ((float) levelsDb[bin], 6) << "\n";
            ++points;
        }
    // Counted again because skipped bins can leave too few: 6 bins with two blanked ones after bin
    // 0 give 3 points. Nothing has been written up to here.
    if (points < 4 || ! vantor::SafeFiles::writeTextAtomically (file, text))
        return false;

    // Reading the file back shows that it parses as a curve and adds it with its twin; a file that
    // does not load is deleted rather than left in the folder.
    if (loadFiles ({ file }) > 0)
        return true;
    vantor::CurveFiles::deleteFile (file);
    return false;
}
