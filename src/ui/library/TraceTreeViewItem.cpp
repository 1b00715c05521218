/*
 * Builds the rows of a trace tree from folder reports and keeps them in step with later ones. A
 * folder row registers with the directory model for its own path; an accepted report becomes a
 * child row that is handed the same model, so subfolders fill themselves in turn. The base class
 * owns the child rows, while a map from file name to row serves as an index, so both must change
 * together. Clicks, selection, icons and colours go through the host, which is held by reference
 * and must outlive the rows.
 */
#include "ui/library/TraceTreeViewItem.h"

#include "ui/library/NoDataItem.h"
#include "ui/library/PhantomTreeViewItem.h"
#include "ui/library/TreeRowText.h"
#include "ui/widgets/ITintableDrawable.h"

namespace
{
// Row paths grow from the tree's root, which is absolute and normalised, and a listed name
// holds no separator: a child's path is a plain join, without parsing a path per row.
juce::String joinPath (const juce::String& folder, const juce::String& name)
{
    // These few cases do need parsing: "/" with "a" must give "/a" rather than "//a", and ".."
    // must resolve to the parent instead of staying in the path.
    if (folder.endsWithChar ('/') || name.containsChar ('/') || name == "." || name == "..")
        return juce::File (folder).getChildFile (name).getFullPathName();
    return folder + "/" + name;
}

/** Orders trace rows as the folder's user order says; other rows compare equal. */
struct OrderComparator
{
    ITraceDirectoryModel::Comparator& order;

    int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b) const
    {
        // Phantom and placeholder rows can sit among the trace rows. They have no file name to
        // compare, so the casts filter them out.
        auto* first = dynamic_cast<TraceTreeViewItem*> (a);
        auto* second = dynamic_cast<TraceTreeViewItem*> (b);
        if (first == nullptr || second == nullptr)
            return 0;
        return order.compare (first->getFileName(), second->getFileName());
    }
};
}

TraceTreeViewItem::TraceTreeViewItem (TraceTreeViewItemHost& hostToUse, const juce::String& itemPath)
    : TraceTreeViewItem (hostToUse, itemPath, juce::File (itemPath).isDirectory())
{
}

TraceTreeViewItem::TraceTreeViewItem (TraceTreeViewItemHost& hostToUse, const juce::String& itemPath, bool itemIsFolder)
    : host (hostToUse), isFolder (itemIsFolder)
{
    // Reads isFolder and host, which the initialiser list has already set.
    takePath (itemPath);
}

TraceTreeViewItem::~TraceTreeViewItem()
{
    // An update still queued by fileAdded must not reach an item that is being destroyed.
    cancelPendingUpdate();
    if (directoryModel != nullptr && isFolder)
        directoryModel->removeDirectoryMonitor (path, this);

    // A phantom row belongs to the tree's drag, not to this folder.
    for (int i = getNumSubItems(); --i >= 0;)
        if (dynamic_cast<PhantomTreeViewItem*> (getSubItem (i)) != nullptr)
            removeSubItem (i, false);
}

void TraceTreeViewItem::takePath (const juce::String& newPath)
{
    path = newPath;
    // Without any "/" the search gives -1, so the substring starts at 0 and the whole path is the
    // name. "/a/x.srf" gives "x.srf".
    fileName = path.substring (path.lastIndexOfChar ('/') + 1);
    itemWidth = -1;   // measured when the tree first lays the row out
    if (! isFolder)
        isShown = host.isStaticTraceShown (path);
}

void TraceTreeViewItem::setModel (IDataModel* model)
{
    // A second call would register the monitor again. A model of another type leaves the pointer
    // null, so a later call can still supply the right one.
    if (directoryModel != nullptr)
        return;
    directoryModel = dynamic_cast<ITraceDirectoryModel*> (model);
    if (directoryModel == nullptr)
        return;
    IModeledObject::setModel (model);
    if (isFolder)
        directoryModel->addDirectoryMonitor (path, this);   // replays the known entries
}

int TraceTreeViewItem::getItemHeight() const { return TreeRowText::rowHeight; }

int TraceTreeViewItem::getItemWidth() const
{
    if (itemWidth < 0)
        itemWidth = TreeRowText::getRowWidth (fileName);
    return itemWidth;
}

juce::String TraceTreeViewItem::getFolderPath() const
{
    // A trace row answers with the folder that holds it: "/a/b/x.srf" gives "/a/b".
    return isFolder ? path : juce::File (path).getParentDirectory().getFullPathName();
}

//==============================================================================
void TraceTreeViewItem::fileAdded (const juce::String& name, bool childIsFolder)
{
    // An entry may be reported twice, for instance by a replay. The second report is dropped, or
    // the map would lose track of the first row.
    if (childrenByName.count (name) != 0)
        return;
    auto childPath = joinPath (path, name);
    if (! host.isNotSessionFolder (childPath))
        return;

    removePlaceholder();
    auto* child = new TraceTreeViewItem (host, childPath, childIsFolder);
    // Index -1 appends the row; its final place comes from the sort below. Many triggers before
    // the message loop runs collapse into one handleAsyncUpdate.
    adopt (child, -1);
    child->setModel (directoryModel);
    // A scanner delivers its reports in one go: sort once after the whole delivery.
    triggerAsyncUpdate();
}

void TraceTreeViewItem::fileRemoved (const juce::String& name)
{
    if (auto* child = findChild (name))
        removeChild (*child);
}

void TraceTreeViewItem::fileRenamed (const juce::String& newName, const juce::String& oldName)
{
    auto* child = findChild (oldName);
    if (child == nullptr)
        return;
    // The map is keyed by name, so the old key goes before moveTo changes fileName and the row is
    // filed again under the new one.
    childrenByName.erase (oldName);
    child->moveTo (joinPath (path, newName));
    childrenByName[child->fileName] = child;
    // The new name has reset the measured width, so the tree has to lay its rows out again.
    treeHasChanged();
    repaintItem();
}

void TraceTreeViewItem::orderChanged()
{
    sortChildren();
}

void TraceTreeViewItem::handleAsyncUpdate()
{
    sortChildren();
}

//==============================================================================
void TraceTreeViewItem::setPath (const juce::String& newPath)
{
    // The argument depends on the kind of row: a folder takes its own new full path, a trace takes
    // the folder that will hold it. For "x.srf", "/b" gives "/b/x.srf".
    moveTo (isFolder ? newPath : joinPath (newPath, fileName));
}

void TraceTreeViewItem::moveTo (const juce::String& newPath)
{
    takePath (newPath);
    if (! isFolder)
        return;
    // Goes down the whole subtree: moving "/a" to "/b" turns "/a/c/x.srf" into "/b/c/x.srf". File
    // names stay the same below this folder, so the map keys remain valid.
    for (auto& entry : childrenByName)
    {
        auto* child = entry.second;
        child->setPath (child->isFolder ? joinPath (path, child->fileName) : path);
    }
}

void TraceTreeViewItem::renameChild (const juce::String& newName, const juce::String& oldName)
{
    if (directoryModel == nullptr)
        return;
    // The separator is added only if it is missing, so a root of "/" is not doubled. This just
    // announces the rename; no row is changed here.
    auto folder = juce::File::addTrailingSeparator (getFolderPath());
    directoryModel->announceRename (folder + newName, folder + oldName);
}

void TraceTreeViewItem::moveChild (const juce::String& name, int delta)
{
    if (delta == 0 || directoryModel == nullptr)
        return;
    for (int i = 0; i < getNumSubItems(); ++i)
    {
        auto* child = dynamic_cast<TraceTreeViewItem*> (getSubItem (i));
        if (child == nullptr || child->fileName != name)
            continue;
        // The folder scanner's orderChanged sorts the rows again.
        if (auto* other = dynamic_cast<TraceTreeViewItem*> (getSubItem (i + delta)))
            directoryModel->moveInOrder (joinPath (getFolderPath(), name), other->path);
        return;
    }
}

// Moves a row into this folder. The row must already be out of its former parent, as detachChild
// leaves it, because nothing here removes it from there.
void TraceTreeViewItem::insertItem (TraceTreeViewItem* item, int index)
{
    removePlaceholder();
    // Copied before setPath overwrites it, since the announcement needs both paths.
    auto oldPath = item->path;
    auto base = getFolderPath();
    item->setPath (item->isFolder ? joinPath (base, item->fileName) : base);

    if (directoryModel != nullptr)
    {
        // The anchor is the path of the row just above the insertion point: index 2 takes row 1.
        // It stays empty for index 0, for -1, or when that row is not a trace row.
        juce::String anchor;
        if (index > 0)
            if (auto* previous = dynamic_cast<TraceTreeViewItem*> (getSubItem (index - 1)))
                anchor = previous->path;
        directoryModel->announceMove (item->path, oldPath, anchor);
    }
    adopt (item, index);
}

void TraceTreeViewItem::adopt (TraceTreeViewItem* child, int index)
{
    childrenByName[child->fileName] = child;
    addSubItem (child, index);
}

TraceTreeViewItem* TraceTreeViewItem::findChild (const juce::String& name) const
{
    auto found = childrenByName.find (name);
    return found != childrenByName.end() ? found->second : nullptr;
}

void TraceTreeViewItem::removeChild (TraceTreeViewItem& child)
{
    // Must come first: removeSubItem deletes the child, and its fileName with it.
    childrenByName.erase (child.fileName);
    removeSubItem (child.getIndexInParent(), true);
}

void TraceTreeViewItem::detachChild (TraceTreeViewItem& child)
{
    childrenByName.erase (child.fileName);
    // False keeps the row alive, and the caller becomes responsible for it.
    removeSubItem (child.getIndexInParent(), false);
}

void TraceTreeViewItem::removePlaceholder()
{
    if (getNumSubItems() == 1 && dynamic_cast<NoDataItem*> (getSubItem (0)) != nullptr)
        removeSubItem (0, true);
}

void TraceTreeViewItem::sortChildren()
{
    // This sort covers whatever a queued update would have done.
    cancelPendingUpdate();
    if (directoryModel == nullptr || getNumSubItems() < 2)
        return;
    if (auto order = directoryModel->createComparator (getFolderPath()))
    {
        // The comparator holds a reference, so order has to stay alive until the sort ends.
        OrderComparator comparator { *order };
        sortSubItems (comparator);
    }
}

//==============================================================================
void TraceTreeViewItem::itemClicked (const juce::MouseEvent& e)
{
    // A left click on the name does nothing here, while a right click opens the context menu
    // anywhere on the row.
    if (e.mods.isLeftButtonDown() && e.x < iconWidth)
    {
        if (isFolder)
            setOpen (! isOpen());
        else
            host.toggleStaticTrace (*this);
    }
    else if (e.mods.isRightButtonDown())
    {
        host.requestContextMenu (*this);
    }
}

void TraceTreeViewItem::itemDoubleClicked (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && e.x > iconWidth)
        host.startRename();
}

void TraceTreeViewItem::itemSelectionChanged (bool)
{
    host.notifySelectionChanged (*this);
}

juce::Rectangle<int> TraceTreeViewItem::getNameBox (int width, int height) const
{
    // Wide trace rows keep their right part free of the name: at width 500 the box ends at 350, at
    // 450 it still reaches the full width.
    auto boxWidth = ! isFolder && width > 450 ? juce::roundToInt (0.7 * width) - TreeRowText::textLeft
                                              : width - TreeRowText::textLeft;
    return { TreeRowText::textLeft, 0, boxWidth, height };
}

void TraceTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    auto* tree = getOwnerView();
    if (tree != nullptr && isSelected())
        g.fillAll (tree->findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    // Ends at x = 30, inside the 32 pixels that itemClicked treats as the icon.
    juce::Rectangle<float> iconArea (2.0f, 2.0f, 28.0f, (float) height - 4.0f);
    if (isFolder)
    {
        if (auto* icon = isOpen() ? host.getOpenFolderIcon() : host.getClosedFolderIcon())
            icon->drawWithin (g, iconArea);
    }
    else if (auto* icon = isShown ? host.getShownTraceIcon() : host.getTraceIcon())
    {
        // The icons are shared by every row: each row sets its own tint before drawing.
        icon->setColour (host.getTraceColour (path).value_or (host.getDefaultTint (*icon)));
        icon->drawWithin (g, iconArea);
    }

    auto textColour = tree != nullptr ? tree->findColour (juce::DirectoryContentsDisplayComponent::textColourId)
                                      : juce::Colours::black;
    TreeRowText::draw (g, fileName, textColour, getNameBox (width, height).getWidth(), height);
}
