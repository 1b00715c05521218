#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A named plot layout of a main window: the mode view it belongs to (0 live, 1 impulse
    response), whether the live view shows its standard layout (false: the multi-spectrum
    layout, the plot list is not applied) and the plot kinds from top to bottom (the graph's
    plot kinds: 0 spectrum, 1 spectrograph, 2 magnitude, 3 phase, 4-6 live IR, 7 impulse
    overview, 8-13 impulse plots). Copyable. */
class CView
{
public:
    static constexpr int liveMode = 0, impulseMode = 1;

    explicit CView (const juce::String& viewName = {}) : name (viewName) {}
    virtual ~CView() = default;
    CView (const CView&) = default;
    CView& operator= (const CView&) = default;

    juce::String getName() const { return name; }
    void setName (const juce::String& newName) { name = newName; }
    int getMode() const noexcept { return mode; }
    void setMode (int newMode) noexcept { mode = newMode; }
    bool isStandardView() const noexcept { return standardView; }
    void setStandardView (bool standard) noexcept { standardView = standard; }

    const std::vector<int>& getPlots() const noexcept { return plots; }
    int getNumPlots() const noexcept { return (int) plots.size(); }
    void addPlot (int kind) { plots.push_back (kind); }
    void clearPlots() { plots.clear(); }
    /** The kinds as decimal integers joined with ";" ("" for none). */
    juce::String getPlotsText() const;
    /** Replaces the kinds with the pieces of the text between ";" (a piece that is not a
        number counts as 0); true when at least one kind resulted. */
    bool setPlotsFromText (const juce::String& text);

private:
    juce::String name;
    int mode = liveMode;
    bool standardView = true;
    std::vector<int> plots;
};
