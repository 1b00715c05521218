#pragma once

#include "commands/ICommand.h"

#include "graph/CGraphMgr.h"

#include <juce_core/juce_core.h>

/** Changes how the plots of a graph view are drawn, and stores the settings that graphs made
    later start with: axis ranges and limits, frequency scale, dB grid interval, dB scale and
    scroll, the spectrograph's colour range, slice height and history, the impulse views' time
    window and master type, plot kinds and positions, and the display property bits.

    A flag selects a step; the values after it are the step's arguments. plotName names one
    plot or a group of plots ("AllSpectrum", "AllRTA", "AllSpectro", "AllResponse", "AllMag",
    "AllPhase", "AllIRSpectro", "AllIRTime", "AllIRHisto", "AllIRFreq"), each step reading the
    group its own way. Property bits are stored as decimal text of any length, decimals with
    two decimals and a dot whatever the locale.

    The stored settings are written even when no graph has the view (nothing else changes
    then), so that settings applied with no view open are kept.
    execute() ends with reset(): a command must be filled again before it runs again.
    Message thread; the view is held under its graph's lock for the whole run. */
class CCommandGraphPlot : public ICommand
{
public:
    void reset();
    /** Resets, then gives the named plot the kind (plotName trimmed). */
    void setPlotKind (int kind, const juce::String& view, const juce::String& plot);
    /** Resets, then replaces the display property bits of the group or plot. */
    void setProperties (const juce::BigInteger& bits, const juce::String& view, const juce::String& plot);
    /** Resets, then sets the spectrographs' slice height when 1 <= height <= 20 (else the
        command stays empty). */
    void setSliceHeight (int height, const juce::String& view);

    /** True when a range, limit, scale, interval, time-window or master-type step ran. */
    bool execute() override;

    juce::String viewName;
    juce::String plotName;
    int frequencyScale = -1;
    bool primaryRange = false;
    bool primaryLimits = false;
    float primaryMin = 0.0f, primaryMax = 0.0f;
    bool secondaryRange = false;
    bool secondaryLimits = false;
    float secondaryMin = 0.0f, secondaryMax = 0.0f;
    bool timeWindow = false;
    float timeStart = 0.0f, timeLength = 0.0f;
    bool dbInterval = false;
    int dbIntervalValue = 0;
    bool irMaster = false;
    int irMasterType = 0;
    int plotKind = -1;
    int position = -1;
    /** The setPlotKind step (named apart from the setter). */
    bool setPlotKindStep = false;
    bool placeKind = false;
    /** The setProperties step (named apart from the setter). */
    bool setPropertiesStep = false;
    juce::BigInteger properties;
    bool spectroRange = false;
    float spectroMin = 0.0f, spectroMax = 0.0f;
    bool sliceHeight = false;
    int sliceHeightValue = 0;
    bool history = false;
    int historyValue = 0;
    bool dbScroll = false;
    int dbScrollValue = 0;
    bool dbScale = false;
    int dbScaleValue = 0;
    bool toggleProperty = false;
    int propertyBit = 0;
    /** Searched instead of the process-wide registry when set; not owned. A posted command
        may run after its window (and the window's registry) is gone: it then does nothing. */
    juce::WeakReference<CGraphMgr> graphRegistry;

private:
    /** Writes the settings of the filled steps that graphs made later start with. */
    void storeSettings() const;
};
