#pragma once

#include "ui/main/TabViewRecord.h"

#include <juce_core/juce_core.h>

#include <memory>

/** What a main window remembers of each of its tabs (see TabViewCache). Without a current
    record the getters answer as noted and the setters do nothing. */
class ITabViewCache
{
public:
    virtual ~ITabViewCache() = default;

    /** The current record's name; "" when there is none. */
    virtual juce::String getCurrentTabName() const = 0;
    virtual juce::StringArray getTabNames() const = 0;
    virtual bool isDataBarVisible() const = 0;      // false without record
    virtual void setControlBarVisible (bool show) = 0;
    virtual bool isControlBarVisible() const = 0;   // false without record
    virtual void setSplMeterVisible (bool show) = 0;
    virtual bool isSplMeterVisible() const = 0;     // false without record
    virtual void setUserBarVisible (bool show) = 0;
    virtual void setLiveIRVisible (bool show) = 0;
    virtual bool isLiveIRVisible() const = 0;       // true without record
    virtual int getLiveIRType() const = 0;          // 4 without record
    /** Sets the current mode (0 live, 1 impulse), then applies the current record. */
    virtual void setMode (int mode) = 0;
    virtual int getMode() const = 0;                // 0 without record
    /** The standard-layout flag of the current record's view of its mode. */
    virtual void setStandardView (bool standard) = 0;
    /** The shown layout and captured traces of the window's active graph view. */
    virtual void captureLayout() = 0;
    virtual void captureTracesIfShowing() = 0;
    virtual void rememberTraceOrder() = 0;
    virtual void restoreTraceOrder() = 0;
    /** Shows the live IR plot the tab wants when a magnitude or phase plot shows without it. */
    virtual void verifyLiveIRPlot() = 0;
    virtual void captureDataBar() = 0;
    /** The window's records into the configuration section "TabViewCache", and back. */
    virtual void write (const juce::String& windowName) = 0;
    virtual void read (const juce::String& windowName) = 0;
    virtual void clear() = 0;
    /** Makes the record of that name current (a fresh one when there is none), carrying the
        window's mode over, and puts its layout and bars back. */
    virtual void selectTab (const juce::String& name) = 0;
    virtual void applyRecord (TabViewRecord& record) = 0;
    virtual void renameRecord (const juce::String& oldName, const juce::String& newName) = 0;
    virtual void copyRecord (const juce::String& sourceName, const juce::String& newName) = 0;
    virtual void removeRecord (const juce::String& name) = 0;
    virtual void addRecord (const juce::String& name) = 0;
    /** A record that came from another window's cache; it replaces one of the same name. */
    virtual void adoptRecord (std::unique_ptr<TabViewRecord> record) = 0;
    /** Takes the record of that name out (none is current when it was); null when none. */
    virtual std::unique_ptr<TabViewRecord> takeRecord (const juce::String& name) = 0;
};
