// The trace control panel's Average command: the averaging dialog over the session folder or
// the selected files, and the filing of the averaged trace.

#include "app/CColorPool.h"
#include "ui/library/CTraceAverageCtrl.h"
#include "ui/library/CTraceCtrlPanel.h"

#include "traces/ITrace.h"

namespace
{
/** Files the averaged trace when the dialog closes; nothing when no average was made. */
class AverageHandler : public juce::ModalComponentManager::Callback
{
public:
    AverageHandler (CTraceAverageCtrl& panelToRead, CTraceCtrlPanel& owner) : averagePanel (&panelToRead), tracePanel (&owner) {}

    // The modal result is ignored: whether the dialog holds an averaged trace decides if anything
    // is filed.
    void modalStateFinished (int) override
    {
        if (averagePanel == nullptr || tracePanel == nullptr)
            return;
        if (auto trace = averagePanel->getAveragedTrace())
            tracePanel->fileAveragedTrace (trace);
    }

private:
    // Both pointers turn null when their component is deleted, so a dialog that outlives the panel
    // ends without touching it.
    juce::Component::SafePointer<CTraceAverageCtrl> averagePanel;
    juce::Component::SafePointer<CTraceCtrlPanel> tracePanel;
};
}

juce::StringArray CTraceCtrlPanel::gatherFilesToAverage()
{
    juce::StringArray files;
    const auto selected = library.getSelectedPaths();
    // Walks the selection backwards: a, b, c is gathered as c, b, a, with a folder's files at that
    // folder's place. Files found in a folder are skipped when hidden or already gathered,
    // ignoring case, so a file selected after its own folder is not added twice.
    for (int i = selected.size(); --i >= 0;)
    {
        const juce::File item (selected[i]);
        if (item.existsAsFile())
            files.add (item.getFullPathName());
        else if (item.isDirectory())
            for (const auto& entry : juce::RangedDirectoryIterator (item, true, "*" + getTraceExtension(), juce::File::findFiles))
                if (! entry.isHidden() && ! files.contains (entry.getFile().getFullPathName(), true))
                    files.add (entry.getFile().getFullPathName());
    }
    return files;
}

void CTraceCtrlPanel::AverageTraces()
{
    const juce::ScopedLock sl (lock);
    auto panel = std::make_unique<CTraceAverageCtrl> (mode, MakeCaptureName ("Avg"), PickTraceColour().getARGB());
    if (auto* table = panel->getTraceFileTable())
    {
        table->setFolderAndFilter (library.getSessionFolder(), "*" + getTraceExtension());
        table->setIconFactory (iconFactory);
    }
    // With nothing gathered, the table keeps the session folder set above.
    if (const auto files = gatherFilesToAverage(); ! files.isEmpty())
        panel->setFiles (files);

    // Must be built before release() below empties the pointer it reads from. The modal manager
    // takes ownership of the handler and deletes it.
    auto* handler = new AverageHandler (*panel, *this);
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Trace Average";
    options.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.content.setOwned (panel.release());
    options.componentToCentreAround = this;
    options.useNativeTitleBar = false;
    options.escapeKeyTriggersCloseButton = false;
    options.resizable = false;
    auto* window = options.create();
    // Returns at once, so the lock is not held while the dialog is open. The last argument deletes
    // the window on dismissal, after the handler has read the panel inside it.
    window->enterModalState (true, handler, true);
}

void CTraceCtrlPanel::fileAveragedTrace (std::shared_ptr<ITrace> trace)
{
    const juce::ScopedLock sl (lock);
    CColorPool::getInstance()->addColour (trace->getColour().toPixelARGB(), true);
    // The empty folder stands for the session folder. Only a written file is listed, but the trace
    // goes to the graph either way.
    if (SaveTraceToFolder ({}, trace))
        library.addPath (trace->getFilePath());
    ShowInActiveGraph (trace);
}
