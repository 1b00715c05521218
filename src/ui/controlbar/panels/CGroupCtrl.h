#pragma once

#include "ui/widgets/ConfigurableComponent.h"

class CGraph;
class CMeasurementCtrl;
class IIconFactory;

/** The scrolling list of measurement rows of one tab in a control panel: kind 0 holds the
    spectra and spectrum live averages, kind 1 the transfer functions and their live
    averages, in the tab's list order, 7 pixels apart. It starts and stops all its rows and
    carries the delay actions to the program's active row when that row is one of its own.
    Rows are made anew on every rebuild and found by their measurement id (their component
    name), never kept across a start or a rebuild. Message thread only. */
class CGroupCtrl : public ConfigurableComponent,
                   public juce::ComponentListener,
                   public ConfigurableComponent::Listener
{
public:
    static constexpr int width = 170, rowGap = 7, rowX = 5;

    /** The graph is handed to every row; not owned. */
    CGroupCtrl (int kind, CGraph* graph);
    ~CGroupCtrl() override;

    /** The swatch icons of the rows; set before the first tab arrives. Not owned. */
    void setIconFactory (IIconFactory* factory);

    /** Shows the rows of that tab; the tab already shown does nothing. */
    void setGroup (const juce::Uuid& tabId);
    /** Makes the rows anew from the tab's measurements; the active row stays active. */
    void rebuildRows();
    /** Starts (or stops) every row, the last first. The start errors are shown once, joined
        by line feeds in that order. */
    void startStopAll (bool start);

    /** The measurement ids of the rows, top to bottom. */
    juce::StringArray getRowNames() const;
    /** The id of the program's active row when it is one of these rows; else empty. */
    juce::String getActiveRowName() const;
    /** Activates the row of that id (any case), or the first row when none has it. */
    void selectActiveRow (const juce::String& measurementId);
    /** The row of that id re-reads its measurement (and becomes active when its trace is in
        front). */
    void activateRowByName (const juce::String& measurementId);

    void findDelayOfActiveRow();
    void incrementDelayOfActiveRow();
    void decrementDelayOfActiveRow();

    int getKind() const noexcept { return kind; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void configurationRequested (ConfigurableComponent* source, const juce::StringPairArray& properties) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void moved() override;
    void resized() override;

private:
    juce::Component* getContent() const;
    /** The row of exactly that id in the list now; null when none. */
    CMeasurementCtrl* findRow (const juce::String& measurementId) const;
    CMeasurementCtrl* findActiveRow() const;
    void deleteRows();

    juce::CriticalSection lock;
    juce::Uuid tabId { juce::Uuid::null() };
    const int kind;
    CGraph* const graph;
    IIconFactory* icons = nullptr;
    juce::Viewport viewport { "Viewport" };

    JUCE_DECLARE_NON_COPYABLE (CGroupCtrl)
};
