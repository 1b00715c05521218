#pragma once

#include "app/ChangeMessageHub.h"
#include "ui/controlbar/panels/ViewPanelParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CGraphMgr;

/** The view block of the impulse-response view's control bar, "ViewCtrl", 186 x 53: "All
    Bands" asks the view that owns it for the all-bands metrics, "T60" and "Schroeder" switch
    the decay markers and the Schroeder integration (starting from the stored "IRAnalysis"
    settings), "BtnPlot1" and "BtnPlot2" choose two or three impulse plots and "Real Time"
    returns to the live view. Presses go to every listener in the order added. The plot
    buttons follow "NumPlots" change messages from the plots of "ViewImpulse" (the graph shows
    one plot more than the buttons count). Message thread; "NumPlots" from other threads is
    handled on it. */
class CViewCtrlIR : public juce::Component,
                    public juce::Button::Listener,
                    public IChangeMessageListener
{
public:
    /** The impulse-response view holding the panel. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /** Computes and shows the metrics of every band. */
        virtual void showAllBands() = 0;
    };

    /** Told of the user's presses, each with the panel. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void showDecayMarkers (CViewCtrlIR*) {}
        virtual void hideDecayMarkers (CViewCtrlIR*) {}
        virtual void showTimeIntegration (CViewCtrlIR*) {}
        virtual void hideTimeIntegration (CViewCtrlIR*) {}
        virtual void showTwoImpulsePlots (CViewCtrlIR*) {}
        virtual void showThreeImpulsePlots (CViewCtrlIR*) {}
        virtual void showRealTimeMode (CViewCtrlIR*) {}
    };

    static constexpr int width = 186, height = 53;

    explicit CViewCtrlIR (Owner& impulseView);
    ~CViewCtrlIR() override;

    /** Appended; listeners are not owned and outlive the panel. */
    void addListener (Listener* listener);
    /** The impulse view's graph manager, whose "ViewImpulse" plot count the plot buttons
        follow; not owned. */
    void setGraphManager (CGraphMgr* manager);

    /** The pictures of "BtnPlot1" and "BtnPlot2"; a null picture keeps the one shown. */
    void setPlotImages (std::unique_ptr<juce::Drawable> twoPlots, std::unique_ptr<juce::Drawable> threePlots);

    bool showsDecayMarkers() const noexcept { return decayMarkers; }
    bool showsTimeIntegration() const noexcept { return timeIntegration; }

    void buttonClicked (juce::Button* button) override;
    void changeMessageReceived (const CChangeMsg& message) override;
    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;

private:
    void readColours();
    void followPlotCount();
    template <typename Call>
    void tellListeners (Call call);

    Owner& owner;
    CGraphMgr* graphManager = nullptr;
    juce::Array<Listener*> listeners;
    juce::Colour outerColour, innerColour;
    bool decayMarkers = false, timeIntegration = false;
    juce::TextButton allBandsButton { "All Bands" }, t60Button { "T60" }, schroederButton { "Schroeder" },
        realTimeButton { "Real Time" };
    ViewPanelParts::PlotButtons plotButtons { *this, *this };

    JUCE_DECLARE_NON_COPYABLE (CViewCtrlIR)
};
