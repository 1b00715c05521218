#pragma once

#include "app/IDataModel.h"
#include "app/SerializedApplicationCommandTarget.h"
#include "spl/ISPLEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The SPL and clock area at the top right of a main window: a component of a fixed size in
    the window's command chain, drawn as a panel whose right corners are rounded (outer colour
    0x601, a 1-pixel rim around the inner colour 0x600). It tells its layout updater when it
    shows, hides or switches to a message. Message thread. */
class ISoundLevelControl : public juce::Component,
                           public SerializedApplicationCommandTarget
{
public:
    static constexpr int preferredWidth = 186, preferredHeight = 82;
    static constexpr int outerColourId = 0x601, innerColourId = 0x600;
    /** Asked to open the calibration dialog of (source name, channel name). */
    using CalibrationHandler = std::function<void (const juce::String&, const juce::String&)>;

    explicit ISoundLevelControl (const juce::String& componentName);

    /** The SPL engine the readout meters through (not owned); null for none. */
    virtual void setEngine (ISPLEngine* engine) = 0;
    /** Where the readout's "Calibrate" goes. */
    virtual void setCalibrationHandler (CalibrationHandler handler) = 0;
    /** Shows the text in place of the readout, the chooser and the clock. */
    virtual void showMessage (const juce::String& text) = 0;
    /** The model whose metric the readout's metric chooser sets. */
    virtual void setSplTypeModel (IDataModel* model) = 0;
    /** The window's model (the sound level meter model is found in it or its children), or
        the SPL meter model with the alarm levels (null takes the alarm levels away: it must
        go before the model does). */
    virtual void setModel (IDataModel* model) = 0;
    /** Not owned; triggered on visibility changes and by showMessage. */
    void setLayoutUpdater (juce::AsyncUpdater* updater) noexcept { layoutUpdater = updater; }
    /** Switches between the readout and the clock. */
    virtual void toggleSplClock() = 0;
    /** True while a message shows. */
    virtual bool isUnavailable() const = 0;

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void visibilityChanged() override { triggerLayoutUpdate(); }

protected:
    void triggerLayoutUpdate();

private:
    juce::AsyncUpdater* layoutUpdater = nullptr;
    juce::Colour outerColour, innerColour;
};
