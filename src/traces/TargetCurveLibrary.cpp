/*
 * Keeps target curves in memory in step with a folder of files. The first query, import, removal
 * or save triggers the load: missing factory files are copied in, the folder is scanned and each
 * file goes through loadFiles, which imports use as well. The name list and the curve list
 * describe the same curves in different orders, so loading and removal must change both under the
 * lock.
 */
#include "traces/TargetCurveLibrary.h"

#include "app/CColorPool.h"
#include "app/SafeFiles.h"
#include "app/SingletonHolder.h"
#include "traces/CTargetCurveSpectrum.h"
#include "traces/CurveFiles.h"

#include <algorithm>

namespace
{
SingletonHolder<TargetCurveLibrary> libraryHolder;

constexpr float defaultLineWidth = 4.0f;

// A negative component marks a colour as not set; black with zero alpha still counts as a colour.
bool hasColour (const CColorF& colour)
{
    return colour.red >= 0.0f && colour.green >= 0.0f && colour.blue >= 0.0f && colour.alpha >= 0.0f;
}
}

juce::File getFactoryTargetCurveFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile (TargetCurveLibrary::folderName);
}

void copyFactoryTargetCurves()
{
    copyFactoryTargetCurves (vantor::CurveFiles::getUserFolder (TargetCurveLibrary::folderName), getFactoryTargetCurveFolder());
}

void copyFactoryTargetCurves (const juce::File& userFolder, const juce::File& factoryFolder)
{
    // An existing folder also counts as success here, so the copy ends only when there is no
    // folder to copy into.
    if (! userFolder.createDirectory())
        return;

    for (const auto& factoryFile : vantor::CurveFiles::findCurveFiles (factoryFolder))
    {
        const auto target = vantor::SafeFiles::resolveChildFile (userFolder, factoryFile.getFileName());
        if (target != juce::File() && ! target.exists())
            vantor::CurveFiles::copyFile (factoryFile, target);
    }
}

TargetCurveLibrary* TargetCurveLibrary::getInstance()
{
    return libraryHolder.getOrCreate ([]
    {
        return std::make_unique<TargetCurveLibrary> (vantor::CurveFiles::getUserFolder (folderName), getFactoryTargetCurveFolder());
    });
}

void TargetCurveLibrary::setInstance (TargetCurveLibrary* newLibrary) { libraryHolder.reset (newLibrary); }

TargetCurveLibrary::TargetCurveLibrary (const juce::File& user, const juce::File& factory)
    : userFolder (user), factoryFolder (factory)
{
}

// Callers hold the lock, which guards the flag and both lists.
void TargetCurveLibrary::ensureLoaded()
{
    if (loaded)
        return;
    // Set before the scan, so a folder that yields no curves is not scanned again on every call.
    loaded = true;
    names.clear();
    curves.clear();
    copyFactoryTargetCurves (userFolder, factoryFolder);
    loadFiles (vantor::CurveFiles::findCurveFiles (userFolder));
}

int TargetCurveLibrary::loadFiles (const juce::Array<juce::File>& files)
{
    // The lock is re-entrant: ensureLoaded and importFile come here with it already held by the
    // same thread.
    const juce::ScopedLock sl (lock);
    CTargetCurveSpectrum scratch;
    int count = 0;
    for (const auto& file : files)
    {
        const auto name = file.getFileNameWithoutExtension();
        if (names.contains (name, true) || ! scratch.load (file.getFullPathName()))
            continue;

        // The scratch object is loaded again for the next file, so the library keeps a clone of
        // it.
        std::shared_ptr<ITargetCurve> curve = scratch.clone();
        curve->setName (name);
        curve->setFilePath (file.getFullPathName());
        if (! hasColour (curve->getColour()))
        {
            CColorF colour;
            // The count is taken before this curve is inserted: the third curve loaded asks for
            // colour 2.
            colour.setFromColour (CColorPool::getInstance()->getTraceColour ((int) curves.size()));
            curve->setColour (colour);
        }
        if (curve->getLineWidth() < 1.0f)
            curve->setLineWidth (defaultLineWidth);

        names.add (name);
        // Inserts before the first curve whose name sorts later, so "House" lands between "Flat"
        // and "X". Equal names cannot meet here, as the check above skipped them.
        const auto place = std::find_if (curves.begin(), curves.end(), [&name] (const auto& other)
                                         { return other->getName().compareIgnoreCase (name) > 0; });
        curves.insert (place, std::move (curve));
        ++count;
    }
    return count;
}

std::shared_ptr<ITargetCurve> TargetCurveLibrary::findByName (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    if (name.isEmpty())
        return {};
    for (const auto& curve : curves)
        if (curve->getName().equalsIgnoreCase (name))
            return curve;
    return {};
}

juce::StringArray TargetCurveLibrary::getNames()
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    // New names are appended in load order, so the list is sorted on request; its positions do not
    // match those in curves.
    names.sort (true);
    return names;
}

bool TargetCurveLibrary::importFile (const juce::String& path)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    // A copy whose name is already held counts as 0 loaded, just like an unreadable one, so the
    // callback answers false for both.
    return vantor::CurveFiles::importFile (path, userFolder, [this] (const juce::File& copy) { return loadFiles ({ copy }) > 0; });
}

void TargetCurveLibrary::remove (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    if (name.isEmpty())
        return;
    const auto found = std::find_if (curves.begin(), curves.end(), [&name] (const auto& curve)
                                     { return curve->getName().equalsIgnoreCase (name); });
    if (found == curves.end())
        return;

    vantor::CurveFiles::deleteFile (juce::File ((*found)->getFilePath()));
    names.removeString ((*found)->getName(), true);
    // Erased last, because the two lines above still read the curve through the iterator. A graph
    // holding the shared pointer keeps its curve.
    curves.erase (found);
}

juce::StringArray TargetCurveLibrary::saveAll()
{
    const juce::ScopedLock sl (lock);
    ensureLoaded();
    juce::StringArray notSaved;
    // The point count is tested first, so a curve without points neither overwrites its file nor
    // is reported as unsaved.
    for (const auto& curve : curves)
        if (curve->getPointCount() > 0 && ! curve->save (curve->getFilePath()))
            notSaved.add (curve->getName());
    return notSaved;
}
