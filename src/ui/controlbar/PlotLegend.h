#pragma once

#include "ui/controlbar/IPlotLegend.h"

#include <memory>
#include <utility>
#include <vector>

class IPlotModel;
class ITintableDrawable;
class ITrace;

/** The plot legend: one row per trace the plot can show (front trace first) with its icon
    tinted in the trace's colour (a circle for a live trace, a page for a captured one), its
    name ("{name}" when inverted, a trailing bullet when weighted) and its dB offset
    ("+1.50", right-aligned, left out when 0); "Hide", "Reset Y±" and "Move" below.

    A click on a row's icon square asks the listener to hide the trace, a click elsewhere on
    the row brings it to the front; Shift or Ctrl only change the selection. Reset Y zeroes
    every listed offset and, pressed again, restores them. Selected rows drag as
    "Trace File(s)". 155 x 220 at first; when shown it grows to fit its rows (never past the
    bottom of the listener's window). It deletes itself 10 ms after the keyboard focus went to
    something outside it. Message thread only. */
class PlotLegend : public IPlotLegend,
                   public juce::Button::Listener,
                   public juce::ListBoxModel,
                   public juce::DragAndDropContainer,
                   public juce::FocusChangeListener,
                   public juce::MultiTimer
{
public:
    /** Owns the plot model. */
    explicit PlotLegend (IPlotModel* plotModel);
    ~PlotLegend() override;

    void setListener (IPlotLegend::Listener* newListener) override;
    void setIcons (IIconFactory& factory) override;
    juce::Uuid getPlotId() override;
    int getPlotPairPosition() override;
    void update() override;
    int getNumTraces() override { return traceCount; }
    juce::String getTraceName (int index) override { return names[index]; }
    juce::StringArray getSelectedTraceNames() override;

    /** Zeroes the listed traces' offsets, remembering them, or restores the remembered ones. */
    void toggleOffsets();
    /** Height for the rows, within the listener's window; width 155. */
    void fitHeight();

    /** A row's name: "{name}" for an inverted trace, a trailing bullet for a weighted one. */
    static juce::String labelFor (ITrace& trace);
    /** A row's offset: "%+.2f" with a dot whatever the locale. */
    static juce::String offsetTextFor (float offsetDb);

    static constexpr int initialWidth = 155, initialHeight = 220;

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

    void buttonClicked (juce::Button*) override;

    int getNumRows() override { return traceCount; }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    void globalFocusChanged (juce::Component* focused) override;
    void timerCallback (int timerId) override;

private:
    IPlotModel* getPlotModel() const;
    std::shared_ptr<ITrace> findTrace (const juce::String& name) const;

    enum TimerIds { listenTimer = 1, closeTimer = 2 };

    IPlotLegend::Listener* listener = nullptr;
    juce::TextButton hideButton { "Hide" }, resetButton, moveButton { "Move" };
    juce::ListBox list;
    juce::Colour background, selection, text;
    std::unique_ptr<ITintableDrawable> capturedIcon, liveIcon;
    juce::StringArray names;
    int traceCount = 0;
    int firstLiveRow = -1;
    std::vector<std::pair<juce::String, float>> savedOffsets;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (PlotLegend)
};
