#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

class IIconFactory;
class ITintableDrawable;

/** The folder browser of the averaging panel: one folder at a time, a tick box in front of
    every trace file, row 0 the way up. */
class ITraceFileTable : public juce::TableListBox
{
public:
    /** Nothing when the folder is already shown; else ticks cleared and the folder scanned. */
    virtual void setFolder (const juce::String& path) = 0;
    /** patterns such as "*.srf" or "*.srf;*.ref"; ticks cleared and the folder scanned anew. */
    virtual void setFolderAndFilter (const juce::String& path, const juce::String& patterns) = 0;
    /** Ticks the row of that file (path compared ignoring case) when the row is built. */
    virtual void selectFile (const juce::File& file) = 0;
    virtual void setIconFactory (IIconFactory* factory) = 0;
    /** Full paths of the ticked files, in the order ticked. */
    virtual juce::StringArray getSelectedFiles() const = 0;
};

class TraceFileTable : public ITraceFileTable,
                       private juce::TableListBoxModel,
                       private juce::ChangeListener,
                       private juce::Button::Listener
{
public:
    enum Columns { includeColumn = 1, typeColumn = 2, nameColumn = 3 };
    static constexpr juce::uint32 folderTint = 0xFFD78C06;

    /** Keeps the files whose extension (with its dot) is in the patterns, case-sensitively;
        every folder. */
    class TraceFileFilter : public juce::FileFilter
    {
    public:
        explicit TraceFileFilter (const juce::String& patterns);
        bool isFileSuitable (const juce::File& file) const override;
        bool isDirectorySuitable (const juce::File& folder) const override;

    private:
        juce::StringArray extensions;
    };

    TraceFileTable();
    ~TraceFileTable() override;

    void setFolder (const juce::String& path) override;
    void setFolderAndFilter (const juce::String& path, const juce::String& patterns) override;
    void selectFile (const juce::File& file) override;
    void setIconFactory (IIconFactory* factory) override;
    juce::StringArray getSelectedFiles() const override { return includedFiles; }

    /** The folder listed now and whether its scan has finished. */
    juce::File getFolder() const { return directoryList.getDirectory(); }
    bool isScanning() const { return directoryList.isStillLoading(); }
    /** Trace file headers read for the icons' colours so far. */
    int getHeaderReads() const { return headerReads; }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void cellDoubleClicked (int row, int column, const juce::MouseEvent&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void colourChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void showFolder (const juce::File& folder);
    bool entryOfRow (int row, juce::File& file) const;
    juce::Colour traceColourOf (const juce::File& file);

    juce::TimeSliceThread scanThread { "trace averager" };
    juce::DirectoryContentsList directoryList { nullptr, scanThread };
    juce::StringArray includedFiles;
    juce::Colour backgroundColour, highlightColour;
    std::unique_ptr<ITintableDrawable> traceIcon, folderIcon;
    std::unique_ptr<TraceFileFilter> fileFilter;
    // A header is read once per file version, not at every paint.
    struct CachedColour { juce::Time modified; juce::Colour colour; bool valid; };
    std::map<juce::String, CachedColour> colourCache;
    int headerReads = 0;
};
