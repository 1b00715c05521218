#pragma once

#include "app/IModeledObject.h"
#include "ui/controlbar/panels/ViewPanelParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IViewModel;

/** The view block of the live view's control bar: "Spectrum" and "Transfer" choose the
    layout, "Live IR" shows or hides the live impulse response, "BtnPlot1" and "BtnPlot2"
    choose one or two plots and the third button of the second row ("Impulse", for a
    VantorListener) opens the impulse-response view. It acts on nothing itself: every user
    press goes to its listener. The enabled state of the buttons and whether "Live IR" is on
    follow the window's view model. Message thread. */
class CViewCtrl : public juce::Component,
                  public juce::Button::Listener,
                  public IModeledObject,
                  public IDataModel::Listener
{
public:
    /** Told of the user's presses, each with the panel; nothing is told without a listener. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void showSpectrumPlots (CViewCtrl*) {}
        virtual void showTransferPlots (CViewCtrl*) {}
        virtual void showOnePlot (CViewCtrl*) {}
        virtual void showTwoPlots (CViewCtrl*) {}
        virtual void showLiveIR (CViewCtrl*) {}
        virtual void hideLiveIR (CViewCtrl*) {}
    };

    /** A listener that also opens the impulse-response view; with it the third button of the
        second row is "Impulse". */
    class VantorListener : public Listener
    {
    public:
        virtual void showImpulseMode (CViewCtrl*) {}
    };

    static inline const juce::String impulseButtonName { "Impulse" };

    explicit CViewCtrl (const juce::String& componentName = {});
    ~CViewCtrl() override;

    /** Not owned; a VantorListener names and labels the extra button "Impulse". */
    void setListener (Listener* newListener);

    /** Takes only an IViewModel (other models are ignored), listens to it and follows it at
        once; null detaches. Not owned. */
    void setModel (IDataModel* newModel) override;
    void modelChanged (IDataModel* model) override;

    /** The pictures of "BtnPlot1" and "BtnPlot2"; a null picture keeps the one shown. */
    void setPlotImages (std::unique_ptr<juce::Drawable> onePlot, std::unique_ptr<juce::Drawable> twoPlots);

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void readColours();
    juce::Button* button (const juce::String& name) const;

    juce::Colour outerColour, innerColour;
    Listener* listener = nullptr;
    IViewModel* viewModel = nullptr;
    juce::TextButton spectrumButton { "Spectrum" }, transferButton { "Transfer" }, liveIRButton { "Live IR" };
    ViewPanelParts::PlotButtons plotButtons { *this, *this };
    juce::TextButton extraButton;

    JUCE_DECLARE_NON_COPYABLE (CViewCtrl)
};
