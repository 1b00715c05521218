#pragma once

#include "ui/library/IDataLibrary.h"
#include "ui/library/SessionLabel.h"
#include "ui/library/TraceTreeView.h"
#include "ui/library/TreeViewComposite.h"

class PromptWithOptOut;

/** The data library of one trace kind: the session strip, then the session tree and the
    library tree stacked in one scrolling view. Focus moving into one tree clears the other's
    selection; the trees' events go on to the one listener. */
class DataLibrary : public IDataLibrary,
                    public TraceTreeView::Listener,
                    public SessionLabel::Listener
{
public:
    static constexpr int sessionLabelHeight = 28;
    static constexpr juce::uint32 sessionIconTint = 0xffd78c06;

    /** 1 spectrum, 2 transfer function. */
    explicit DataLibrary (int traceKind);
    ~DataLibrary() override;

    /** Keeps a trace directory model as its own and hands every model to both trees. */
    void setModel (IDataModel* model) override;

    // IDataLibrary
    void setListener (IDataLibrary::Listener* listener) override;
    void deselectAll() override;
    int getNumSelectedItems() override;
    juce::String getSelectedPath (int index) override;
    juce::StringArray getSelectedPaths() override;
    void refresh (const juce::String& pathToSelect, bool startRename) override;
    void unmarkShownFile (const juce::String& path) override;
    void removePath (const juce::String& path) override;
    void createSessionSubfolder (const juce::String& name) override;
    void renameSelected() override;
    void renamePath (const juce::String& newPath, const juce::String& oldPath) override;
    void addPath (const juce::String& path) override;
    void setLibraryFolder (const juce::String& path) override;
    juce::String getLibraryFolder() override;
    void setSessionFolder (const juce::String& path) override;
    juce::String getSessionFolder() override;
    void addSessionItem (const juce::String& name) override;
    juce::String getSelectedFolder() override;
    void setIconFactory (IIconFactory* factory) override;
    std::unique_ptr<juce::XmlElement> getState() override;
    void restoreState (const juce::XmlElement* state) override;

    // TraceTreeView::Listener
    void itemRenamed (const juce::File& newFile, const juce::File& oldFile) override;
    void contextMenuRequested() override;
    void selectionChanged() override;

    // SessionLabel::Listener
    void sessionIconDoubleClicked() override;
    void sessionNameEdited() override;
    void folderDropped (const juce::String& path) override;

    // juce::Component
    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void colourChanged() override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    TraceTreeView& getLibraryTree()         { return libraryTree; }
    TraceTreeView& getSessionTree()         { return sessionTree; }
    SessionLabel& getSessionLabel()         { return sessionLabel; }
    TreeViewComposite& getComposite()       { return composite; }

private:
    class ReplaceHandler;
    TraceTreeView* getActiveTree();
    void makeSessionFolder (const juce::String& path);

    juce::Colour backgroundColour;
    IDataLibrary::Listener* listener = nullptr;
    SessionLabel sessionLabel;
    TraceTreeView libraryTree, sessionTree;
    TreeViewComposite composite;
    ITraceDirectoryModel* directoryModel = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DataLibrary)
};
