/*
 * Turns the stored trace, names and flags into one target path and hands it to the trace's own
 * saveToFile. execute settles the folder first, then the extension and a cleaned base name, and
 * lets the chooser or the free-name search replace that name. Both of those start from the same
 * proposed file.
 */
#include "commands/CCommandSaveTrace.h"

#include "app/SafeFiles.h"
#include "traces/ITrace.h"
#include "commands/CommandFileChoosers.h"

void CCommandSaveTrace::reset()
{
    trace.reset();
    fileName.clear();
    folder.clear();
    promptUser = true;
    makeUnique = false;
}

void CCommandSaveTrace::set (std::shared_ptr<ITrace> traceToSave, bool shouldPromptUser, bool shouldMakeUnique,
                             const juce::String& newFileName, const juce::String& newFolder)
{
    reset();
    trace = std::move (traceToSave);
    promptUser = shouldPromptUser;
    makeUnique = shouldMakeUnique;
    fileName = newFileName.trim();
    folder = newFolder.trim();
}

juce::File CCommandSaveTrace::freeSibling (const juce::File& file)
{
    auto candidate = file;
    // Each try is built from the original file, not the last candidate, so the numbers do not pile
    // up as "A (2) (3).srf".
    for (int number = 2; candidate.exists(); ++number)
        candidate = file.getSiblingFile (file.getFileNameWithoutExtension() + " (" + juce::String (number) + ")" + file.getFileExtension());
    return candidate;
}

bool CCommandSaveTrace::execute()
{
    if (trace == nullptr)
        return false;

    // A relative folder is treated like an empty one and gives the documents folder.
    auto target = juce::File::isAbsolutePath (folder) ? juce::File (folder)
                                                      : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const juce::String extension = ITrace::isSpectrumFamily (trace->getKind()) ? ".srf" : ".trf";
    auto baseName = vantor::SafeFiles::toPlainFileName (fileName.isNotEmpty() ? fileName : trace->getName());
    if (baseName.isEmpty())
        return false;
    const auto proposed = target.getChildFile (baseName + extension);

    if (promptUser)
    {
        const auto chosen = CommandFileChoosers::chooseFileToSave ("Save Reference File", freeSibling (proposed),
                                                                   "*" + extension);
        if (chosen == juce::File())
            return true;
        // Only the chosen name without its extension is kept, so "mix.txt" chosen for a spectrum
        // is saved as "mix.srf".
        baseName = vantor::SafeFiles::toPlainFileName (chosen.getFileNameWithoutExtension());
        target = chosen.getParentDirectory();
        if (baseName.isEmpty())
            return false;
    }
    else if (makeUnique)
    {
        baseName = freeSibling (proposed).getFileNameWithoutExtension();
    }

    // Stored before the write, so it changes even when saving fails; a cancelled chooser leaves it
    // alone.
    folder = target.getFullPathName();
    const auto file = target.getChildFile (baseName + extension);
    if (! file.isAChildOf (target))
        return false;
    return trace->saveToFile (file.getFullPathName());
}
