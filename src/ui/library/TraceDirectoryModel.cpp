/*
 * Keeps the library root, the two session folders and the prompt setting as properties, and points
 * one tree scanner per trace kind at its folder below that root. Calls about a file or folder are
 * routed by path: to the tree that contains it, and from there often to the scanner of the parent
 * folder, which is given only the item's name. Each tree's order is stored in an index file inside
 * that tree, so a change of root has to run in the sequence save, change the path text, set the
 * roots, load.
 */
#include "ui/library/TraceDirectoryModel.h"

#include "app/SafeFiles.h"
#include "app/VantorConstants.h"
#include "app/XmlChildWriter.h"
#include "ui/library/TraceFolderScanner.h"
#include "ui/library/TraceTreeScanner.h"

namespace
{
const juce::String promptTag { "PromptSessionFolder" };
const juce::String searchPathTag { "TraceSearchPath" };
const juce::String spectrumPathTag { "SpectrumSessionPath" };
const juce::String responsePathTag { "ResponseSessionPath" };
const juce::String sessionFolderName { "Session Data" };

juce::File fileOf (const juce::String& path)
{
    // A path without a key becomes juce::File(), which the callers test for as "no item".
    const auto key = TraceDirectoryModel::TraceTreeScanner::keyFor (path);
    return key.isEmpty() ? juce::File() : juce::File (key);
}

juce::String defaultSessionPath (int treeKind)
{
    return juce::File (getDefaultTraceSearchPath()).getChildFile (getTreeFolderName (treeKind))
                                                  .getChildFile (sessionFolderName)
                                                  .getFullPathName();
}
}

// The result ends with a separator, while the session paths built from it do not.
juce::String getDefaultTraceSearchPath()
{
    return vantor::getDataFolder().getChildFile ("Traces").getFullPathName() + juce::File::getSeparatorString();
}

juce::String getDefaultSpectrumSessionPath()  { return defaultSessionPath (TraceDirectoryModel::spectrumTree); }
juce::String getDefaultResponseSessionPath()  { return defaultSessionPath (TraceDirectoryModel::responseTree); }

// An unknown kind gives an empty name, which getTreeRoot() turns into an empty root.
juce::String getTreeFolderName (int treeKind)
{
    switch (treeKind)
    {
        case TraceDirectoryModel::spectrumTree: return "Spectrum";
        case TraceDirectoryModel::responseTree: return "Transfer Function";
        default:                                return {};
    }
}

//==============================================================================
TraceDirectoryModel::TraceDirectoryModel()
{
    treeScanners[spectrumTree] = std::make_unique<TraceTreeScanner> (vantor::kSpectrumTraceExtension);
    treeScanners[responseTree] = std::make_unique<TraceTreeScanner> (vantor::kResponseTraceExtension);
    // The order matters: updateTreeRoots() needs both scanners and the default root text, and the
    // index files are looked for below the roots that result.
    applyDefaults();
    updateTreeRoots();
    loadIndexFiles();
}

TraceDirectoryModel::~TraceDirectoryModel()
{
    // The scanners go in reverse order of creation, while the model's other members still exist.
    treeScanners[responseTree].reset();
    treeScanners[spectrumTree].reset();
}

int TraceDirectoryModel::getProperty (const juce::var& id, juce::var& value)
{
    if (! isPropertyId (id))
        return noSuchProperty;

    switch ((int) id)
    {
        case promptSessionFolder: value = promptForSessionFolder; return ok;
        case traceSearchPath:     value = traceSearchPathText; return ok;
        case spectrumSessionPath: value = spectrumSessionPathText; return ok;
        case responseSessionPath: value = responseSessionPathText; return ok;
        default:                  return noSuchProperty;
    }
}

int TraceDirectoryModel::setProperty (const juce::var& id, const juce::var& value)
{
    // A void value is answered like an unknown id and never reaches a field.
    if (! isPropertyId (id) || value.isVoid())
        return noSuchProperty;

    const auto propertyId = (int) id;
    if (propertyId == promptSessionFolder)
    {
        changeValue (promptForSessionFolder, (bool) value);
        return ok;
    }
    if (propertyId != traceSearchPath && propertyId != spectrumSessionPath && propertyId != responseSessionPath)
        return noSuchProperty;

    const auto text = value.toString();
    // A reference, so that the code below compares and assigns whichever of the three texts the id
    // chose.
    auto& field = propertyId == traceSearchPath ? traceSearchPathText
                : propertyId == spectrumSessionPath ? spectrumSessionPathText
                                                    : responseSessionPathText;
    // Compared as plain text: the same folder written without its trailing separator counts as a
    // change and reloads the trees.
    if (text == field)
        return ok;
    // Refused before anything is saved or assigned, so a relative path leaves the model and its
    // listeners untouched.
    if (! juce::File::isAbsolutePath (text))
        return notHandled;

    if (propertyId == traceSearchPath)
    {
        // The order kept under the old root is saved before the trees move.
        saveIndexFiles();
        // getIndexFile() works from this text. Going from "/a" to "/b", the spectrum order was
        // saved under "/a/Spectrum" and is now looked for under "/b/Spectrum". The two session
        // paths do not move along with the root.
        field = text;
        updateTreeRoots();
        loadIndexFiles();
    }
    else
    {
        // The session folders lie inside the trees: the scanners stay as they are.
        field = text;
    }
    notifyListeners();
    return ok;
}

int TraceDirectoryModel::toXml (std::unique_ptr<juce::XmlElement>& section)
{
    auto element = std::make_unique<juce::XmlElement> (typeName);
    XmlChildWriter writer (*element);
    // The chain stops at the first child that fails, and handOverSection() is told whether all
    // four were written.
    const auto complete = writer.addBool (promptTag, promptForSessionFolder)
                       && writer.addText (searchPathTag, traceSearchPathText)
                       && writer.addText (spectrumPathTag, spectrumSessionPathText)
                       && writer.addText (responsePathTag, responseSessionPathText);
    return handOverSection (std::move (element), complete, section);
}

int TraceDirectoryModel::fromXml (const juce::XmlElement* section)
{
    // Has to come before applyDefaults(), which replaces the root text that names the index files.
    saveIndexFiles();
    applyDefaults();

    const auto result = checkSectionTag (section);
    // With a null section or a failed tag check the defaults just applied stand.
    if (result == ok && section != nullptr)
    {
        // Starts at 1 like the default; any number but 0 turns the prompt on.
        int prompt = 1;
        readXmlChildInt (section, promptTag, prompt);
        promptForSessionFolder = prompt != 0;

        // An empty child keeps the default, and so does a text that is no absolute path.
        const std::pair<const juce::String*, juce::String*> paths[] {
            { &searchPathTag, &traceSearchPathText },
            { &spectrumPathTag, &spectrumSessionPathText },
            { &responsePathTag, &responseSessionPathText } };
        // Each path is judged alone: a relative spectrum path falls back to its default while the
        // other two are still taken.
        for (const auto& [tag, field] : paths)
        {
            const auto text = readXmlChildText (section, *tag);
            if (text.isNotEmpty() && juce::File::isAbsolutePath (text))
                *field = text;
        }
    }

    // The trees move once, to the root that results.
    updateTreeRoots();
    loadIndexFiles();
    // Sent even when the result is an error, because the defaults have replaced the earlier values
    // by then.
    notifyListeners();
    return result;
}

//==============================================================================
void TraceDirectoryModel::applyDefaults()
{
    promptForSessionFolder = true;
    traceSearchPathText = getDefaultTraceSearchPath();
    spectrumSessionPathText = getDefaultSpectrumSessionPath();
    responseSessionPathText = getDefaultResponseSessionPath();
}

void TraceDirectoryModel::updateTreeRoots()
{
    for (int kind : { spectrumTree, responseTree })
        treeScanners[kind]->setRoot (getTreeRoot (kind));
}

// For the root "/data/Traces/" the spectrum tree gets "/data/Traces/Spectrum". An unknown kind or
// an unusable root gives juce::File(), which getIndexFile() passes on.
juce::File TraceDirectoryModel::getTreeRoot (int treeKind) const
{
    const auto name = getTreeFolderName (treeKind);
    const auto libraryRoot = fileOf (traceSearchPathText);
    if (name.isEmpty() || libraryRoot == juce::File())
        return {};
    return libraryRoot.getChildFile (name);
}

juce::File TraceDirectoryModel::getIndexFile (int treeKind) const
{
    const auto root = getTreeRoot (treeKind);
    return root == juce::File() ? juce::File() : root.getChildFile (indexFileName);
}

TraceDirectoryModel::TraceTreeScanner& TraceDirectoryModel::getTreeScanner (int treeKind) const
{
    jassert (treeKind == spectrumTree || treeKind == responseTree);
    // The assertion works in debug builds only; otherwise any kind but responseTree ends up at the
    // spectrum scanner, so the index stays in range.
    return *treeScanners[treeKind == responseTree ? responseTree : spectrumTree];
}

void TraceDirectoryModel::saveIndexFiles()
{
    for (int kind : { spectrumTree, responseTree })
    {
        const auto file = getIndexFile (kind);
        auto xml = treeScanners[kind]->createXml();
        // A tree without XML to store, or without a root, is passed over and the other one is
        // still saved.
        if (xml == nullptr || file == juce::File())
            continue;

        // Write failures leave the previous file as it was; nothing to tell the user.
        vantor::SafeFiles::writeTextAtomically (file, xml->toString());
    }
}

void TraceDirectoryModel::loadIndexFiles()
{
    for (int kind : { spectrumTree, responseTree })
    {
        const auto file = getIndexFile (kind);
        if (! file.existsAsFile())
            continue;
        // A file that does not parse gives null and is skipped, so that scanner is not asked to
        // restore anything.
        if (const auto xml = juce::parseXML (file))
            treeScanners[kind]->restoreFromXml (*xml);
    }
}

//==============================================================================
TraceDirectoryModel::TraceTreeScanner* TraceDirectoryModel::findTreeScanner (const juce::String& path) const
{
    // The one place that decides which tree a path belongs to. Its nullptr is what makes the
    // public operations do nothing for a path outside both trees.
    for (int kind : { spectrumTree, responseTree })
        if (treeScanners[kind]->contains (path))
            return treeScanners[kind].get();
    return nullptr;
}

TraceDirectoryModel::TraceFolderScanner* TraceDirectoryModel::findFolderScanner (const juce::String& folder) const
{
    auto* tree = findTreeScanner (folder);
    return tree != nullptr ? tree->getFolderScanner (folder) : nullptr;
}

// Entries are tracked by the folder that holds them, so for "/data/Traces/Spectrum/A/x" this finds
// the scanner of ".../Spectrum/A". The result may be null and has to be checked.
TraceDirectoryModel::TraceFolderScanner* TraceDirectoryModel::findParentScanner (const juce::File& item) const
{
    return item == juce::File() ? nullptr : findFolderScanner (item.getParentDirectory().getFullPathName());
}

std::unique_ptr<ITraceDirectoryModel::Comparator> TraceDirectoryModel::createComparator (const juce::String& folder)
{
    auto* scanner = findFolderScanner (folder);
    return scanner != nullptr ? scanner->createComparator() : nullptr;
}

void TraceDirectoryModel::addDirectoryMonitor (const juce::String& folder, DirectoryMonitor* monitor)
{
    if (auto* scanner = findFolderScanner (folder))
        scanner->addDirectoryMonitor (monitor);
}

void TraceDirectoryModel::removeDirectoryMonitor (const juce::String& folder, DirectoryMonitor* monitor)
{
    // Goes to the tree, not to one folder's scanner, because the monitor may be registered on
    // another folder.
    if (auto* tree = findTreeScanner (folder))
        tree->removeDirectoryMonitor (folder, monitor);
}

void TraceDirectoryModel::announceRename (const juce::String& newFile, const juce::String& oldFile)
{
    const auto oldItem = fileOf (oldFile);
    const auto newItem = fileOf (newFile);
    auto* tree = findTreeScanner (oldFile);
    if (tree == nullptr || newItem == juce::File())
        return;

    // The old path is looked up on disk to tell a folder from a file, which is why the call has to
    // precede the rename; when neither is there, nothing is announced.
    if (oldItem.isDirectory())
        tree->folderRenamed (newFile, oldFile);
    else if (! oldItem.existsAsFile())
        return;

    // A folder is announced twice: the tree gets both full paths above, and the parent's scanner
    // gets the two names here. Renaming ".../Spectrum/A" to ".../Spectrum/B" tells the scanner of
    // "Spectrum" the names "B" and "A".
    if (auto* scanner = findParentScanner (oldItem))
        scanner->announceRename (newItem.getFileName(), oldItem.getFileName());
}

void TraceDirectoryModel::announceMove (const juce::String& newFile, const juce::String& oldFile, const juce::String& afterFile)
{
    // The tree is chosen by the old path, so a move that starts outside both trees is ignored.
    if (auto* tree = findTreeScanner (oldFile))
        tree->announceMove (newFile, oldFile, afterFile);
}

void TraceDirectoryModel::moveInOrder (const juce::String& file, const juce::String& anchorFile)
{
    const auto item = fileOf (file);
    // Only the anchor's name is passed on, so the anchor is taken to lie in the same folder as the
    // file.
    if (auto* scanner = findParentScanner (item))
        scanner->moveInOrder (item.getFileName(), anchorFile.isEmpty() ? juce::String() : fileOf (anchorFile).getFileName());
}

void TraceDirectoryModel::announceDeletion (const juce::String& file)
{
    // Folders as well as files are reported by the folder that holds them.
    const auto item = fileOf (file);
    if (auto* scanner = findParentScanner (item))
        scanner->announceDeletion (item.getFileName());
}

void TraceDirectoryModel::holdFile (const juce::String& file)
{
    const auto item = fileOf (file);
    // Held by name in the parent folder's scanner, so releaseFile() must be given the same path to
    // find the entry again.
    if (auto* scanner = findParentScanner (item))
        scanner->holdFile (item.getFileName());
}

void TraceDirectoryModel::releaseFile (const juce::String& file)
{
    const auto item = fileOf (file);
    if (auto* scanner = findParentScanner (item))
        scanner->releaseFile (item.getFileName());
}
