/*
 * Shows one folder as a table: row 0 leads to the parent, and row n holds entry n - 1 of a
 * juce::DirectoryContentsList. A background thread fills that list, and its change messages make
 * the table update its rows. Ticks are kept by full path in includedFiles, not in the check boxes,
 * which are deleted and rebuilt with their cells. A click, a double click and selectFile all reach
 * that list through buttonClicked, and scanning another folder empties it.
 */
#include "ui/library/TraceFileTable.h"

#include "ui/widgets/CheckBoxContainer.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceInfo.h"
#include "ui/widgets/IIconFactory.h"

// Splits at semicolons and drops the asterisks: "*.srf;*.ref" gives ".srf" and ".ref". A lone "*"
// leaves nothing to add, and with no extensions isFileSuitable accepts every file.
TraceFileTable::TraceFileFilter::TraceFileFilter (const juce::String& patterns) : juce::FileFilter ("Trace File Filter")
{
    for (auto token : juce::StringArray::fromTokens (patterns, ";", {}))
        if (auto extension = token.removeCharacters ("*"); extension.isNotEmpty())
            extensions.add (extension);
}

bool TraceFileTable::TraceFileFilter::isFileSuitable (const juce::File& file) const
{
    return extensions.isEmpty() || extensions.contains (file.getFileExtension());
}

bool TraceFileTable::TraceFileFilter::isDirectorySuitable (const juce::File&) const
{
    return true;
}

TraceFileTable::TraceFileTable() : ITraceFileTable()
{
    directoryList.addChangeListener (this);
    auto& header = getHeader();
    header.setPopupMenuActive (false);
    const int flags = juce::TableHeaderComponent::visible;
    header.addColumn ("include", includeColumn, 25, 25, 25, flags);
    header.addColumn ("type", typeColumn, 25, 25, 25, flags);
    header.addColumn ("name", nameColumn, 100, 25, -1, flags);
    setOutlineThickness (1);
    setHeaderHeight (0);
    setModel (this);
    setMultipleSelectionEnabled (true);
    lookAndFeelChanged();
}

TraceFileTable::~TraceFileTable()
{
    directoryList.removeChangeListener (this);
    // Stops the scan while fileFilter still exists: that member is destroyed before directoryList,
    // which holds a plain pointer to it.
    directoryList.clear();
    setModel (nullptr);
}

void TraceFileTable::showFolder (const juce::File& folder)
{
    includedFiles.clear();
    directoryList.clear();
    directoryList.setDirectory (folder, true, true);
    scanThread.startThread();
}

void TraceFileTable::setFolder (const juce::String& path)
{
    if (path == directoryList.getDirectory().getFullPathName())
        return;
    showFolder (juce::File (path));
}

void TraceFileTable::setFolderAndFilter (const juce::String& path, const juce::String& patterns)
{
    // clear() stops the scan, so the old filter is no longer read when it goes.
    includedFiles.clear();
    directoryList.clear();
    auto filter = std::make_unique<TraceFileFilter> (patterns);
    // The list gets the new filter before the move below destroys the old one, so its pointer
    // stays valid.
    directoryList.setFileFilter (filter.get());
    fileFilter = std::move (filter);
    directoryList.setDirectory (juce::File (path), true, true);
    // setDirectory does not rescan an unchanged folder, so a new filter on the same path needs
    // this.
    directoryList.refresh();
    scanThread.startThread();
}

bool TraceFileTable::entryOfRow (int row, juce::File& file) const
{
    // With three entries, rows 1 to 3 map to indices 0 to 2; rows 0 and 4 are refused.
    if (row < 1 || row - 1 >= directoryList.getNumFiles())
        return false;
    file = directoryList.getFile (row - 1);
    return file != juce::File();
}

void TraceFileTable::selectFile (const juce::File& file)
{
    // The synchronous notification runs buttonClicked, which records the path; a box that is
    // already ticked sends nothing.
    for (int i = 0; i < directoryList.getNumFiles(); ++i)
    {
        const auto entry = directoryList.getFile (i);
        if (entry.existsAsFile() && entry.getFullPathName().equalsIgnoreCase (file.getFullPathName()))
            if (auto* cell = dynamic_cast<CheckBoxContainer*> (getCellComponent (includeColumn, i + 1)))
                cell->getToggleButton().setToggleState (true, juce::sendNotificationSync);
    }
}

void TraceFileTable::setIconFactory (IIconFactory* factory)
{
    if (factory == nullptr)
        return;
    if (auto icon = factory->createGreenPageIcon())
        traceIcon = std::move (icon);
    if (auto icon = factory->createFolderIcon())
    {
        icon->setColour (juce::Colour (folderTint));
        folderIcon = std::move (icon);
    }
    repaint();
}

int TraceFileTable::getNumRows()
{
    return directoryList.getNumFiles() + 1;
}

void TraceFileTable::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll (selected ? highlightColour : backgroundColour);
}

juce::Colour TraceFileTable::traceColourOf (const juce::File& file)
{
    const auto modified = file.getLastModificationTime();
    auto& cached = colourCache[file.getFullPathName()];
    // A zero time marks a new map entry, but also a file whose date cannot be read, which is
    // therefore read again at each call. A failed read is cached too, with valid false, and is not
    // retried until the file's date changes.
    if (cached.modified != modified || cached.modified == juce::Time())
    {
        CTraceInfo info;
        ++headerReads;
        const bool read = CTraceFile::readTraceFileInfo (file, info);
        cached = { modified, juce::Colour (info.colour), read };
    }
    return cached.colour;
}

void TraceFileTable::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    g.setColour (findColour (juce::ListBox::textColourId));
    if (column == typeColumn && row == 0)
    {
        g.drawText ("..", 0, 0, width, height, juce::Justification::centred, true);
        return;
    }
    juce::File entry;
    if (! entryOfRow (row, entry))
        return;
    if (column == typeColumn)
    {
        const juce::Rectangle<float> area (4.0f, 4.0f, (float) width - 8.0f, (float) height - 8.0f);
        if (entry.existsAsFile() && traceIcon != nullptr)
        {
            // An unreadable header keeps the previous tint.
            const auto colour = traceColourOf (entry);
            // One traceIcon serves all rows, so its colour is set just before drawing.
            // traceColourOf has to run first, as it fills the cache entry tested here.
            if (colourCache[entry.getFullPathName()].valid)
                traceIcon->setColour (colour);
            traceIcon->drawWithin (g, area);
        }
        else if (entry.isDirectory() && folderIcon != nullptr)
            folderIcon->drawWithin (g, area);
    }
    else if (column == nameColumn)
        g.drawText (entry.getFileName(), 0, 0, width, height, juce::Justification::centredLeft, true);
}

juce::Component* TraceFileTable::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    // The table hands over ownership of the old component; it is never reused, so the row number
    // stored below always fits the cell.
    delete existing;
    juce::File entry;
    if (column != includeColumn || ! entryOfRow (row, entry) || ! entry.existsAsFile())
        return nullptr;
    auto* cell = new CheckBoxContainer ({});
    cell->setMargins (8, 0, 0, 0);
    auto& toggle = cell->getToggleButton();
    toggle.getProperties().set ("RowNumber", row);
    // The tick is restored silently and before the listener is added, so rebuilding a cell cannot
    // change includedFiles.
    toggle.setToggleState (includedFiles.contains (entry.getFullPathName()), juce::dontSendNotification);
    toggle.addListener (this);
    return cell;
}

void TraceFileTable::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    if (row == 0)
    {
        // The new folder's entries arrive later through changeListenerCallback; updateContent
        // removes the old rows at once.
        showFolder (directoryList.getDirectory().getParentDirectory());
        updateContent();
        return;
    }
    juce::File entry;
    if (! entryOfRow (row, entry))
        return;
    if (entry.existsAsFile())
    {
        if (auto* cell = dynamic_cast<CheckBoxContainer*> (getCellComponent (includeColumn, row)))
            cell->getToggleButton().setToggleState (! cell->getToggleButton().getToggleState(), juce::sendNotificationSync);
    }
    else if (entry.isDirectory())
    {
        showFolder (entry);
        updateContent();
    }
}

void TraceFileTable::buttonClicked (juce::Button* button)
{
    const int row = button->getProperties().getWithDefault ("RowNumber", -1);
    juce::File entry;
    if (! entryOfRow (row, entry))
        return;
    const auto path = entry.getFullPathName();
    if (button->getToggleState())
    {
        if (! includedFiles.contains (path, true))
            includedFiles.add (path);
    }
    else
        includedFiles.removeString (path, true);
}

void TraceFileTable::changeListenerCallback (juce::ChangeBroadcaster*)
{
    resized();
    updateContent();
}

void TraceFileTable::resized()
{
    ITraceFileTable::resized();
    auto& header = getHeader();
    // The name column takes what the two fixed ones leave: 300 visible pixels give 300 - 25 - 25 =
    // 250, while 60 would give 10 and is raised to 25.
    header.setColumnWidth (nameColumn, juce::jmax (25, getViewport()->getMaximumVisibleWidth()
                                                            - header.getColumnWidth (includeColumn) - header.getColumnWidth (typeColumn)));
}

void TraceFileTable::lookAndFeelChanged()
{
    backgroundColour = findColour (juce::ListBox::backgroundColourId);
    highlightColour = findColour (juce::DirectoryContentsDisplayComponent::highlightColourId);
    // The outline takes the list's text-editor outline, as the library's other lists do.
    const auto outline = getLookAndFeel().findColour (juce::TextEditor::outlineColourId);
    // setColour calls colourChanged, which leads back here; on that second pass the colours agree
    // and the recursion ends.
    if (findColour (juce::ListBox::outlineColourId) != outline)
        setColour (juce::ListBox::outlineColourId, outline);
}

void TraceFileTable::colourChanged()
{
    lookAndFeelChanged();
}
