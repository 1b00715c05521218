#pragma once

#include "app/AlwaysOnTopSuspender.h"
#include "app/ComponentEx.h"
#include "spl/BroadbandMeterIController.h"
#include "ui/options/IOptionsTab.h"

#include <memory>

class IAppModel;
class IGraphModel;

/** The "General" page of the Options dialog: trace line thickness, the cursor readouts
    (wavelength or note beside frequency, distance beside time), whether the free and the
    locked cursor track the data, the speed of sound for distances (entered as a temperature,
    metric or imperial), the 24-hour clock, the decimal comma in logs, the dB step of trace
    moves and whether running measurements stop on a tab change.

    Applying stores the line thicknesses and the dB step in the graph options model, runs the
    readout and cursor commands (which store "Global"/"Wavelength", "NoteID", "Distance",
    "FreeCursor", "FreeLocked") and stores "DelaySettings"/"SpeedOfSoundTemperature" ("%.2f"),
    "SpeedOfSoundMetric" and "Global"/"Clock24Hour" itself. The two application-model switches
    take effect when clicked. The page never refuses its edits.

    While the page exists no other window stays always on top (the SPL meter window could hide
    the modal dialog); the windows get the state back when the page goes. Message thread only. */
class COptionsGeneral : public ComponentEx,
                        public IOptionsTab,
                        private juce::TextEditor::Listener,
                        private juce::Button::Listener
{
public:
    /** Both may be null; the graph options model is looked up in the application model's tree. */
    COptionsGeneral (IAppModel* applicationModel, BroadbandMeter::IController* meterController);
    ~COptionsGeneral() override;

    /** Builds the controls on the first call. */
    void resized() override;
    bool apply() override;

    /** Recomputes the speed from the temperature (fromTemperature) or the temperature from the
        speed, in the units the "ChkMetric" box shows. */
    void updateSpeedOfSound (bool fromTemperature);
    /** The state of "ChkMetric"; false before the controls exist. */
    bool isMetric();

    /** The unit texts beside the speed and the temperature. */
    static juce::String speedUnitText (bool metric);
    static juce::String temperatureUnitText (bool metric);

    /** Takes always-on-top from other windows while the page lives, also from a meter window
        switched on top meanwhile, and gives it back at the end. */
    class MeterSuppressor : public BroadbandMeter::IController::Listener
    {
    public:
        MeterSuppressor (juce::Component& page, BroadbandMeter::IController* meterController);
        ~MeterSuppressor() override;

        void alwaysOnTopChanged (juce::DocumentWindow* window) override;

    private:
        juce::Component& page;
        BroadbandMeter::IController* const meterController;
        AlwaysOnTopSuspender suspender;
    };

private:
    void buildControls();
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    juce::TextEditor* editor (const juce::String& name);
    juce::Button* button (const juce::String& name);
    bool isOn (const juce::String& buttonName);
    void setEditorText (const juce::String& name, float value);

    bool notBuilt = true;
    IAppModel* appModel = nullptr;
    IGraphModel* graphModel = nullptr;
    std::unique_ptr<MeterSuppressor> meterSuppressor;
    juce::OwnedArray<juce::Component> controls;

    JUCE_DECLARE_NON_COPYABLE (COptionsGeneral)
};
