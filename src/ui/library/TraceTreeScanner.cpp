/*
 * Keeps one folder scanner per folder under a root, in a map keyed by normalised path, with one
 * thread and one filter shared by them all. Scanners are made on first request or from saved XML.
 * Whatever drops or re-keys scanners stops the thread first and starts it again afterwards. A move
 * of a file or folder first carries the affected scanners to their new paths, then sets the item's
 * place in the target folder's order.
 */
#include "ui/library/TraceTreeScanner.h"

#include "ui/library/TraceFolderScanner.h"

namespace
{
const juce::String treeTag { "traceTreeScanner" };
const juce::String mapTag { "map" };
const juce::String mapItemTag { "mapItem" };
const juce::String folderScannerTag { "traceFolderScanner" };
const juce::String pathAttribute { "path" };
}

TraceDirectoryModel::TraceTreeScanner::TraceTreeScanner (const juce::String& extension)
    : filter (extension)
{
    startThread();
}

TraceDirectoryModel::TraceTreeScanner::~TraceTreeScanner()
{
    stopThread();
    // Cleared by hand while thread and filter still exist, because each scanner's destructor uses
    // the thread.
    scanners.clear();
}

void TraceDirectoryModel::TraceTreeScanner::stopThread()
{
    // A slice ends within 150 ms and takes no lock that the message thread holds here.
    thread.stopThread (-1);
}

void TraceDirectoryModel::TraceTreeScanner::startThread()
{
    thread.startThread();
}

// A relative or empty path gives an empty key, which contains rejects and no scanner is stored
// under.
juce::String TraceDirectoryModel::TraceTreeScanner::keyFor (const juce::String& path)
{
    // The framework's own form: no trailing separator, no "." or ".." parts.
    return juce::File::isAbsolutePath (path) ? juce::File (path).getFullPathName() : juce::String();
}

bool TraceDirectoryModel::TraceTreeScanner::contains (const juce::String& path) const
{
    const auto key = keyFor (path);
    const auto rootPath = root.getFullPathName();
    // The added separator keeps siblings out: with root "/data", "/data/x" is inside and
    // "/database" is not. Root "/" already ends in one. An empty root contains nothing.
    return rootPath.isNotEmpty() && key.isNotEmpty()
        && (key == rootPath || key.startsWith (rootPath == "/" ? rootPath : rootPath + "/"));
}

void TraceDirectoryModel::TraceTreeScanner::setRoot (const juce::File& newRoot)
{
    stopThread();
    // The scanners go with their orders and monitors, even if the root stays the same; pointers
    // from getFolderScanner end here.
    scanners.clear();
    root = newRoot;
    startThread();
}

TraceDirectoryModel::TraceFolderScanner* TraceDirectoryModel::TraceTreeScanner::getFolderScanner (const juce::String& folder)
{
    if (! contains (folder))
        return nullptr;

    const auto key = keyFor (folder);
    // Makes an empty slot for a new key, filled at once below, so the map holds no null scanner
    // for the loops that follow its entries unchecked.
    auto& scanner = scanners[key];
    if (scanner == nullptr)
    {
        scanner = std::make_unique<TraceFolderScanner> (key, thread, filter);
        scanner->startScanning();
    }
    return scanner.get();
}

TraceDirectoryModel::TraceFolderScanner* TraceDirectoryModel::TraceTreeScanner::findFolderScanner (const juce::String& folder) const
{
    const auto found = scanners.find (keyFor (folder));
    return found == scanners.end() ? nullptr : found->second.get();
}

void TraceDirectoryModel::TraceTreeScanner::removeDirectoryMonitor (const juce::String& folder,
                                                                    ITraceDirectoryModel::DirectoryMonitor* monitor)
{
    if (auto* scanner = findFolderScanner (folder))
        if (scanner->removeDirectoryMonitor (monitor))
            return;

    // A rename may have carried the scanner, monitors included, to another key since the monitor
    // was registered, so the path alone may not find it.
    for (auto& entry : scanners)
        if (entry.second->removeDirectoryMonitor (monitor))
            return;
}

void TraceDirectoryModel::TraceTreeScanner::folderRenamed (const juce::String& newFolder, const juce::String& oldFolder)
{
    const auto oldKey = keyFor (oldFolder);
    const auto newKey = keyFor (newFolder);
    if (oldKey.isEmpty())
        return;

    stopThread();

    std::vector<std::unique_ptr<TraceFolderScanner>> moving;
    for (auto entry = scanners.begin(); entry != scanners.end();)
    {
        // Renaming "/t/a" takes "/t/a" and "/t/a/x" along but not "/t/ab". They are collected
        // first, so that the walk does not meet entries put back under new keys.
        if (entry->first == oldKey || entry->first.startsWith (oldKey + "/"))
        {
            entry->second->stopScanning();
            moving.push_back (std::move (entry->second));
            entry = scanners.erase (entry);
        }
        else
        {
            ++entry;
        }
    }

    if (contains (newKey))
    {
        for (auto& scanner : moving)
        {
            // From "/t/a" to "/t/b", the scanner of "/t/a/x" keeps "/x" and gets "/t/b/x". It is
            // the same object, so its known items, order and monitors move with it.
            const auto path = newKey + scanner->getFolder().substring (oldKey.length());
            scanner->setFolder (path);
            scanner->startScanning();
            scanners[path] = std::move (scanner);
        }
    }
    // Scanners whose new path lies outside the root are destroyed here, while the thread is still
    // stopped.
    moving.clear();

    startThread();
}

void TraceDirectoryModel::TraceTreeScanner::announceMove (const juce::String& newFile, const juce::String& oldFile,
                                                          const juce::String& afterFile)
{
    const juce::File moved (keyFor (newFile));
    const auto target = moved.getParentDirectory().getFullPathName();
    // An empty afterFile stays an empty anchor, which means the first place.
    const auto after = afterFile.isEmpty() ? juce::String() : juce::File (keyFor (afterFile)).getFileName();

    // With a file still at the old path no scanner changes its key; only the target folder's order
    // gets an entry.
    if (juce::File (keyFor (oldFile)).existsAsFile())
    {
        if (auto* scanner = getFolderScanner (target))
            scanner->insertAfter (juce::File (keyFor (oldFile)).getFileName(), after);
        return;
    }

    // Comes before the look-up below, so that a moved folder's scanner already has its new path.
    // For a plain file no scanner matches and the map stays as it was.
    folderRenamed (newFile, oldFile);
    if (auto* scanner = getFolderScanner (target))
        scanner->moveInOrder (moved.getFileName(), after);
}

std::unique_ptr<juce::XmlElement> TraceDirectoryModel::TraceTreeScanner::createXml() const
{
    auto tree = std::make_unique<juce::XmlElement> (treeTag);
    auto* map = tree->createNewChildElement (mapTag);

    for (const auto& entry : scanners)
    {
        // Folders with an empty index give no element and are left out; if that leaves the map
        // empty, the result is nullptr.
        if (auto folderXml = entry.second->createXml())
        {
            auto* item = map->createNewChildElement (mapItemTag);
            item->setAttribute (pathAttribute, entry.first);
            item->addChildElement (folderXml.release());
        }
    }

    if (map->getNumChildElements() == 0)
        return nullptr;
    return tree;
}

void TraceDirectoryModel::TraceTreeScanner::restoreFromXml (const juce::XmlElement& element)
{
    // The scanners go with the thread stopped, as on every change of the map.
    stopThread();
    scanners.clear();

    const auto* map = element.hasTagName (treeTag) ? element.getChildByName (mapTag) : nullptr;
    if (map != nullptr)
    {
        for (const auto* item : map->getChildIterator())
        {
            const auto path = item->getStringAttribute (pathAttribute);
            // Paths are judged against the current root, so it must be set before restoring: with
            // no root every item is skipped. Of two items for one folder the first counts.
            if (! contains (path) || findFolderScanner (path) != nullptr)
                continue;

            const auto key = keyFor (path);
            auto scanner = std::make_unique<TraceFolderScanner> (key, thread, filter);
            if (const auto* folderXml = item->getChildByName (folderScannerTag))
                scanner->restoreFromXml (*folderXml);
            // Started after its order is restored, so the first pass appends only names the saved
            // order lacks.
            scanner->startScanning();
            scanners[key] = std::move (scanner);
        }
    }

    startThread();
}
