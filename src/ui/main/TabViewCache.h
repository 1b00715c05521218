#pragma once

#include "ui/main/ITabViewCache.h"

#include <memory>
#include <vector>

class CGraph;
class ViewAdjuster;

/** What a main window remembers of each of its tabs: one TabViewRecord per tab name, in the
    order the tabs became known, one of them current.

    Leaving a tab, the window captures its data bar and the front-to-back order of its traces;
    selecting a tab carries the window's mode over to it and puts its plot layout, live IR
    plot, captured traces, data bar and user bar back through the window's ViewAdjuster (the
    window reads the control-bar and SPL flags itself). The graph's layout and trace messages
    make the current record follow what the user changes. The window writes its records into
    the configuration section "TabViewCache" (one "HostWindow-n" element per window, found by
    its "Name") when it goes, and reads them when it is made.

    Message thread. The cache's lock comes before the graph's lock, never after it. */
class TabViewCache : public ITabViewCache
{
public:
    using Record = TabViewRecord;
    static constexpr int liveMode = TabViewRecord::liveMode, impulseMode = TabViewRecord::impulseMode;
    static constexpr int defaultLiveIRType = TabViewRecord::defaultLiveIRType;
    static inline const juce::String sectionName { "TabViewCache" };

    explicit TabViewCache (ViewAdjuster& adjuster);
    ~TabViewCache() override;

    juce::String getCurrentTabName() const override;
    juce::StringArray getTabNames() const override;
    bool isDataBarVisible() const override;
    void setControlBarVisible (bool show) override;
    bool isControlBarVisible() const override;
    void setSplMeterVisible (bool show) override;
    bool isSplMeterVisible() const override;
    void setUserBarVisible (bool show) override;
    void setLiveIRVisible (bool show) override;
    bool isLiveIRVisible() const override;
    int getLiveIRType() const override;
    void setMode (int mode) override;
    int getMode() const override;
    void setStandardView (bool standard) override;
    void captureLayout() override;
    void captureTracesIfShowing() override;
    void rememberTraceOrder() override;
    void restoreTraceOrder() override;
    void verifyLiveIRPlot() override;
    void captureDataBar() override;
    void write (const juce::String& windowName) override;
    void read (const juce::String& windowName) override;
    void clear() override;
    void selectTab (const juce::String& name) override;
    void applyRecord (TabViewRecord& record) override;
    void renameRecord (const juce::String& oldName, const juce::String& newName) override;
    void copyRecord (const juce::String& sourceName, const juce::String& newName) override;
    void removeRecord (const juce::String& name) override;
    void addRecord (const juce::String& name) override;
    void adoptRecord (std::unique_ptr<TabViewRecord> record) override;
    std::unique_ptr<TabViewRecord> takeRecord (const juce::String& name) override;

    /** A copy of the record of that name; null when there is none. For inspection. */
    std::unique_ptr<TabViewRecord> getRecord (const juce::String& name) const;

private:
    TabViewRecord* find (const juce::String& name) const;
    /** The graph "ActiveGraph" of the shown mode view; null without one. */
    CGraph* findActiveGraph() const;
    void readRecord (const juce::StringArray& path, const juce::String& selectedTab);
    void writeRecord (const TabViewRecord& record, const juce::StringArray& path);

    mutable juce::CriticalSection lock;
    ViewAdjuster& adjuster;
    std::vector<std::unique_ptr<TabViewRecord>> records;
    TabViewRecord* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE (TabViewCache)
};
