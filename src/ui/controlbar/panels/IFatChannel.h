#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CGraph;
class CMeasurementLive;
class MeasurementGroup;

/** A fat-channel strip: the labelled lists at the top of a control panel that show, and let
    the user change, the averaging, smoothing or banding of the measurement in focus in the
    panel's tab. The measurement in focus is the one named to refresh or, for an empty name,
    the graph's front trace. A user pick runs a command at once; a refresh only selects items
    (no notification, no command). Message thread only. */
class IFatChannel : public juce::Component
{
public:
    /** The graph is followed for its front trace; not owned, may be null. */
    explicit IFatChannel (CGraph* graphToFollow);
    ~IFatChannel() override = default;

    /** Shows the tab of that id: forgets the measurement in focus and refreshes. The id
        already shown does nothing. */
    void setGroup (const juce::Uuid& groupId);
    /** Re-reads the settings of the measurement of that name (empty: the graph's front trace,
        or the one last followed) and selects them without notification. */
    virtual void refresh (const juce::String& measurementName) = 0;
    juce::String getMeasurementName() const;
    juce::Uuid getGroupId() const;

    /** Selects the item of the child list of that name whose text equals the text ignoring
        case, without notification; item 1 ("None") when none matches. */
    void selectComboByName (const juce::String& comboName, const juce::String& text);

    static inline const juce::String averagingName { "CboAvg" }, phaseSmoothingName { "CboSmoothPhase" },
        magnitudeSmoothingName { "CboSmoothMag" }, bandingName { "CboScale" };
    static constexpr int width = 186;

protected:
    /** The live measurement in focus in the tab, for a refresh: the name given (when not
        empty) or the graph's front trace (only a trace of the tab when onlyThisTab) becomes
        the stored name, with the trace id. Null when a live average's trace is in front (the
        tab's settings stay on show) or the tab has no live measurement of the stored name.
        The caller holds the data manager's lock and the strip's. */
    CMeasurementLive* findFocusMeasurement (MeasurementGroup& group, const juce::String& name, bool onlyThisTab);

    /** A right-justified label and a 72-pixel list beside it at that height; the list is returned. */
    juce::ComboBox& addRow (const juce::String& labelText, const juce::String& comboName, int y, int focusOrder);
    /** The eighteen averagings, "Inf" (id 18) before "Fast" (16) and "Slow" (17), with a
        separator after "16 FIFO" and after "10 Sec". Item id - 2 is the averager's index. */
    static void addAveragingItems (juce::ComboBox& combo);
    /** Picks the averaging of the list's item for the tab's measurement in focus (or all of
        the family when it follows the global setting). */
    void applyAveraging (const juce::ComboBox& combo, bool isResponse);

    juce::CriticalSection lock;
    juce::Uuid groupId { juce::Uuid::null() };
    juce::String measurementName, measurementId, traceId;
    juce::Component::SafePointer<CGraph> graph;
    juce::OwnedArray<juce::Component> children;

private:
    JUCE_DECLARE_NON_COPYABLE (IFatChannel)
};
