/*
 * Turns curve names into files of a library folder and lists, copies, imports and deletes them.
 * importFile() ties the parts together: getCurveFile() proposes a target, copyFile() fills it, the
 * library's loader judges the copy, and deleteFile() removes a refused one.
 */
#include "traces/CurveFiles.h"

#include "app/SafeFiles.h"
#include "app/VantorConstants.h"
#include "dsp/CurvePointReader.h"

namespace vantor::CurveFiles
{
namespace
{
// Inclusive: suffixes 0 to 100 give 101 attempts, where 0 means the bare name.
constexpr int maximumImportSuffix = 100;
}

juce::File getUserFolder (const juce::String& folderName)
{
    return vantor::getDataFolder().getChildFile (folderName);
}

juce::Array<juce::File> findCurveFiles (const juce::File& folder)
{
    juce::Array<juce::File> files;
    if (! folder.isDirectory())
        return files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile().getFileExtension().equalsIgnoreCase (extension)
            && entry.getFile().getFileNameWithoutExtension().isNotEmpty())
            files.add (entry.getFile());

    // The directory's own order differs between file systems; the first of two names that
    // differ only in case must be the same on every machine.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto byCase = a.getFileName().compareIgnoreCase (b.getFileName());
        // Names equal but for case are ordered by character code, so "A.crv" comes before "a.crv".
        return byCase != 0 ? byCase < 0 : a.getFileName() < b.getFileName();
    });
    return files;
}

juce::File getCurveFile (const juce::File& folder, const juce::String& name)
{
    if (! vantor::SafeFiles::isPlainFileName (name))
        return {};
    return vantor::SafeFiles::resolveChildFile (folder, name + extension);
}

bool copyFile (const juce::File& source, const juce::File& target)
{
    // The size is checked before loading, because the whole file is read into memory.
    if (! source.existsAsFile() || source.getSize() > CurvePointReader::maximumFileBytes)
        return false;

    juce::MemoryBlock bytes;
    if (! source.loadFileAsData (bytes))
        return false;
    return vantor::SafeFiles::writeBytesAtomically (target, bytes.getData(), bytes.getSize());
}

bool deleteFile (const juce::File& file)
{
    return ! file.exists() || file.deleteFile();
}

bool importFile (const juce::String& chosenPath, const juce::File& folder,
                 const std::function<bool (const juce::File& copy)>& loadCopy)
{
    // Checked before a File is built from the path, since juce::File expects an absolute one.
    if (! juce::File::isAbsolutePath (chosenPath))
        return false;
    const juce::File chosen (chosenPath);
    if (! chosen.existsAsFile() || ! folder.createDirectory())
        return false;

    const auto base = chosen.getFileNameWithoutExtension();
    for (int suffix = 0; suffix <= maximumImportSuffix; ++suffix)
    {
        // If "Hall.crv" and "Hall1.crv" exist, suffixes 0 and 1 are skipped and the copy becomes
        // "Hall2.crv".
        const auto candidate = getCurveFile (folder, suffix == 0 ? base : base + juce::String (suffix));
        // An invalid File means the name is not a plain file name; the import ends instead of
        // trying more suffixes.
        if (candidate == juce::File())
            return false;
        // getCurveFile() may return an existing file that differs only in case, so "hall.crv" also
        // blocks "Hall.crv".
        if (candidate.exists())
            continue;

        if (! copyFile (chosen, candidate))
            return false;
        if (loadCopy (candidate))
            return true;
        // The folder holds only curves the library could read.
        deleteFile (candidate);
        return false;
    }
    return false;
}

// release() passes ownership of the clone straight to the new pointer. The cast is unchecked and
// relies on the rule below.
std::unique_ptr<CWeighting> copyWeighting (const CWeighting& curve)
{
    // Every clone of a CWeighting (and of the analytic A, B and C) is a CWeighting.
    return std::unique_ptr<CWeighting> (static_cast<CWeighting*> (curve.clone().release()));
}
}
