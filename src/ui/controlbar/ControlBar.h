#pragma once

#include "app/IModeledObject.h"
#include "ui/controlbar/CSignalGeneratorCtrl.h"
#include "ui/controlbar/panels/CViewCtrl.h"

#include <memory>

class CCtrlPanel;
class CFatChannelResponse;
class CFatChannelSpectrum;
class CGraph;
class CGroupCtrl;
class IIconFactory;

/** The column at the right of the live view, 186 wide: the control panel of the spectrum
    ("Spectrum Control Panel") or of the transfer function ("Response Control Panel") at the
    top, each with its strip and group control, then the signal-generator block, then the view
    block at the bottom. The panels take what the generator and the view block leave. The
    spectrum panel is shown at first. Message thread. */
class ControlBar : public juce::Component,
                   public IModeledObject
{
public:
    static constexpr int width = 186;

    /** The panels' strips and group controls follow the graph; not owned. */
    ControlBar (const juce::String& componentName, CGraph* graph);
    ~ControlBar() override;

    /** 1 shows only the spectrum panel, 2 only the response panel; other values change
        nothing. */
    void showPanel (int mode);
    /** The view block's plot pictures from the factory's box icons (when there is a
        factory); both group controls get the factory, also a null one. Not owned. */
    void setIconFactory (IIconFactory* factory);
    /** Delay tracking of the response panel's active row turned the other way, while that
        panel is shown. */
    void toggleDelayTrack();
    /** Handed to the generator block and the view block, which take the kinds they show. */
    void setModel (IDataModel* model) override;

    CViewCtrl& getViewControl() noexcept { return viewControl; }
    CSignalGeneratorCtrl& getSignalGenerator() noexcept { return signalGenerator; }
    CCtrlPanel& getSpectrumPanel() noexcept { return *spectrumPanel; }
    CCtrlPanel& getResponsePanel() noexcept { return *responsePanel; }
    /** The group control (rows) of the transfer-function panel. */
    CGroupCtrl& getResponseRows() noexcept { return *responseRows; }

    void resized() override;

private:
    CViewCtrl viewControl { "ViewControl" };
    CSignalGeneratorCtrl signalGenerator { "SignalGeneratorControl" };
    // The panels hold their strips and group controls without owning them: made first, gone last.
    std::unique_ptr<CFatChannelSpectrum> spectrumStrip;
    std::unique_ptr<CFatChannelResponse> responseStrip;
    std::unique_ptr<CGroupCtrl> spectrumRows, responseRows;
    std::unique_ptr<CCtrlPanel> spectrumPanel, responsePanel;

    JUCE_DECLARE_NON_COPYABLE (ControlBar)
};
