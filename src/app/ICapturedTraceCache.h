#pragma once

#include "app/ICapturedTraceInfo.h"

#include <memory>

/** Per tab, the display settings of captured traces, so that a trace brought back shows the
    way it did. A tab is selected by its 16-byte id before its settings are read or written. */
class ICapturedTraceCache
{
public:
    virtual ~ICapturedTraceCache() = default;

    /** The current tab's info of that path, or nullptr (also without a current tab). */
    virtual const ICapturedTraceInfo* findInfo (const juce::String& path) const = 0;
    /** Makes the tab current, adding an empty entry for a tab not seen before. */
    virtual void selectGroup (const juce::Uuid& groupId) = 0;

    /** The setters change the current tab's info of the path, or add one with the given value
        and defaults for the rest (plot 1, no offset, no weighting, not inverted). Without a
        current tab they do nothing. */
    virtual void setInfo (const juce::String& path, int plotNumber, float offset,
                          const juce::String& weightingName, bool inverted) = 0;
    virtual void setInverted (const juce::String& path, bool inverted) = 0;
    virtual void setPlotNumber (const juce::String& path, int plotNumber) = 0;
    virtual void setWeightingName (const juce::String& path, const juce::String& weightingName) = 0;
    virtual void setOffset (const juce::String& path, float offset) = 0;

    virtual juce::String getTypeName() const = 0;
    virtual std::unique_ptr<juce::XmlElement> toXml() const = 0;
    /** Forgets every tab and the selection, then reads the section (nullptr: stays empty). */
    virtual void fromXml (const juce::XmlElement* section) = 0;
};
