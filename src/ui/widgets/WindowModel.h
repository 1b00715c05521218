#pragma once

#include "app/GroupCapturedTraceCache.h"
#include "ui/widgets/IWindowModel.h"

/** One per main window, made and owned by the window controller and saved inside the
    window's element of "WindowController":

        <windowModel><showTabBar>1</showTabBar><soundLevelMeterModel .../><capturedTraceCache .../></windowModel>

    A window shows its tab bar unless its element says otherwise. Message thread only. */
class WindowModel : public IWindowModel
{
public:
    /** The application's mode word (1, the only mode there is): the child is a sound-level-
        meter model and the cache a per-tab captured-trace cache. */
    explicit WindowModel (const int* modeWord);

    int getProperty (const juce::var& id, juce::var& value) override;
    /** Id 0 with any value that is not void; notifies only when it changed. */
    int setProperty (const juce::var& id, const juce::var& value) override;

    juce::String getTypeName() const override { return typeName; }
    /** notHandled (no element) when the meter model cannot make its element. */
    int toXml (std::unique_ptr<juce::XmlElement>& section) override;
    /** Resets (tab bar shown, empty cache, meter defaults), then reads an element of this tag;
        notifies in every case; wrongSection for an element of another tag. */
    int fromXml (const juce::XmlElement* section) override;

    IDataModel* getMeterModel() override;
    ICapturedTraceCache& getCapturedTraceCache() override { return cache; }

    static inline const juce::String typeName { "windowModel" };
    static inline const juce::String showTabBarTag { "showTabBar" };

private:
    bool tabBarShown = true;
    GroupCapturedTraceCache cache;
};
