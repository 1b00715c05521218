#pragma once

#include "app/CapturedTraceInfo.h"
#include "app/ICapturedTraceCache.h"

#include <vector>

/** The captured-trace cache of one window: a list of tabs, each with its trace infos.

    Section layout: "capturedTraceCache" / "groupTraceInfos" / "groupTraceInfo" per tab, with
    "groupId" (the tab's id as 32 lower-case hexadecimal digits) and "capturedTraceInfos"
    holding one "capturedTraceInfo" per trace. Tabs whose infos hold nothing worth remembering
    are not written; when there are tabs but none is written, toXml gives nullptr; without
    any tab it gives an empty "capturedTraceCache". No tab is current after fromXml. */
class GroupCapturedTraceCache : public ICapturedTraceCache
{
public:
    GroupCapturedTraceCache() = default;

    const ICapturedTraceInfo* findInfo (const juce::String& path) const override;
    void selectGroup (const juce::Uuid& groupId) override;
    void setInfo (const juce::String& path, int plotNumber, float offset,
                  const juce::String& weightingName, bool inverted) override;
    void setInverted (const juce::String& path, bool inverted) override;
    void setPlotNumber (const juce::String& path, int plotNumber) override;
    void setWeightingName (const juce::String& path, const juce::String& weightingName) override;
    void setOffset (const juce::String& path, float offset) override;

    juce::String getTypeName() const override { return typeName; }
    std::unique_ptr<juce::XmlElement> toXml() const override;
    void fromXml (const juce::XmlElement* section) override;

    static inline const juce::String typeName { "capturedTraceCache" };

private:
    struct Group
    {
        juce::Uuid id;
        std::vector<std::unique_ptr<CapturedTraceInfo>> infos;
    };

    /** The current tab's info of the path, created when missing; nullptr without a tab. */
    CapturedTraceInfo* findOrAddInfo (const juce::String& path);

    std::vector<std::unique_ptr<Group>> groups;
    Group* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE (GroupCapturedTraceCache)
};
