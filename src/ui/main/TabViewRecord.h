#pragma once

#include "ui/main/CView.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class ITrace;

/** A trace loaded from a file into a tab's live graph, with the settings it showed with. */
struct TabViewTraceEntry
{
    juce::String filePath;
    int preferredPlot = 1;
    float dbOffset = 0.0f;
    juce::String weightingName;
    bool inverted = false;
};

/** How one tab of a main window was last shown: the mode view (0 live, 1 impulse), the plot
    layout of each view, the live impulse-response plot, the bars, the captured traces and the
    front-to-back order of its shown traces (kept in memory only). Copies are deep. */
struct TabViewRecord
{
    static constexpr int liveMode = CView::liveMode, impulseMode = CView::impulseMode;
    static constexpr int defaultLiveIRType = 4;

    explicit TabViewRecord (const juce::String& tabName = {});

    /** The view of the record's mode; its standard-view flag is the record's. */
    CView& getViewOfMode() noexcept { return mode == impulseMode ? impulseView : liveView; }
    const CView& getViewOfMode() const noexcept { return mode == impulseMode ? impulseView : liveView; }

    juce::String name;
    int mode = liveMode;
    CView liveView { "realtime" };
    CView impulseView { "impulse response" };
    bool liveIRVisible = true;
    int liveIRType = defaultLiveIRType;
    bool dataBarVisible = true;
    int dataBarWidth = -1;
    juce::String dataBarState;
    bool controlBarVisible = true, splMeterVisible = true, userBarVisible = true;
    std::vector<TabViewTraceEntry> capturedTraces;
    std::vector<std::shared_ptr<ITrace>> rememberedTraceOrder;
};
