#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class ViewAdjuster;

/** What a main window remembers of each of its tabs while it runs: the mode view it showed
    (0 live, 1 impulse), the live impulse-response plot, the data bar (shown, width, library state), the control bar, the SPL readout and the user
    bar. One record per tab name, in the order the tabs became known; one record is current.

    Selecting a tab carries the window's mode over to it and puts its data bar and user bar
    back through the window's ViewAdjuster; the window reads the control-bar and SPL flags
    itself. Message thread. */
class TabViewCache
{
public:
    struct Record;

    static constexpr int liveMode = 0, impulseMode = 1;
    static constexpr int defaultLiveIRType = 4;

    explicit TabViewCache (ViewAdjuster& adjuster);
    ~TabViewCache();

    /** The current record's name; "" when there is none. */
    juce::String getCurrentTabName() const;
    juce::StringArray getTabNames() const;

    /** Makes the record of that name current (a fresh one is appended when there is none),
        carrying the window's mode over, then shows its data bar and user bar. */
    void selectTab (const juce::String& name);
    /** Appends a fresh record unless one of that name exists. */
    void addRecord (const juce::String& name);
    /** Appends a copy of the first record of the source name under the new name. */
    void copyRecord (const juce::String& sourceName, const juce::String& newName);
    void renameRecord (const juce::String& oldName, const juce::String& newName);
    /** Deletes the first record of that name; when it was current, none is current. */
    void removeRecord (const juce::String& name);
    /** Deletes every record. */
    void clear();
    /** Takes the first record of that name out of the cache (none is current when it was);
        null when there is none. For a record that moves with its tab to another window. */
    std::unique_ptr<Record> takeRecord (const juce::String& name);
    /** Appends a record that came from another window's cache; a record of the same name
        that the cache made meanwhile gives way to it. */
    void adoptRecord (std::unique_ptr<Record> record);

    // The current record's values; without a current record the getters give the fresh
    // record's defaults as noted and the setters do nothing.
    int getMode() const;                      // liveMode without record
    void setMode (int mode);
    bool isDataBarVisible() const;            // false without record
    bool isControlBarVisible() const;         // false without record
    void setControlBarVisible (bool show);
    bool isSplMeterVisible() const;           // false without record
    void setSplMeterVisible (bool show);
    void setUserBarVisible (bool show);
    bool isLiveIRVisible() const;             // true without record
    void setLiveIRVisible (bool show);
    int getLiveIRType() const;                // defaultLiveIRType without record

    /** The current record takes the shown data bar's visibility, width and state. */
    void captureDataBar();

    struct Record
    {
        juce::String name;
        int mode = liveMode;
        bool liveIRVisible = true;
        int liveIRType = defaultLiveIRType;
        bool dataBarVisible = true;
        int dataBarWidth = -1;
        juce::String dataBarState;
        bool controlBarVisible = true, splMeterVisible = true, userBarVisible = true;
    };

private:

    Record* find (const juce::String& name) const;

    ViewAdjuster& adjuster;
    std::vector<std::unique_ptr<Record>> records;
    Record* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE (TabViewCache)
};
