/*
 * Shows the stored transfer-function settings in named controls and, on apply, passes them on
 * through the settings link, as plot commands and as configuration keys. Building replaces
 * unusable stored numbers with defaults before they are shown. Applying, the click handler and the
 * focus timers find the controls again by name, so a name changed while building must be changed
 * there too. The display bits are read when applying starts, altered in a local copy and sent in
 * one command once the last of them is set. A refused entry does not end the apply; the steps
 * after it still run.
 */
#include "ui/options/COptionsResponse.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "dsp/FftSizeLabels.h"
#include "graph/GraphViewSettings.h"
#include "commands/CCommandGraphPlot.h"
#include "commands/CCommandMagnitudeThreshold.h"

#include <cmath>

namespace
{
namespace Keys = ConfigKeys::SettingsResp;

// Ids handed to refuse(); editorOfFocusTimer() turns them back into the entry that gets the focus,
// so a new id needs a case there as well.
enum FocusTimer { thresholdTimer = 1, magnitudeRangeTimer = 2, phaseRangeTimer = 3 };
// Bit positions inside the stored plot properties. They are a saved format: renumbering one would
// make existing configurations switch a different feature. Bit 7 is inverted, set meaning that
// coherence is hidden.
enum Bit { instantBit = 4, coherenceHiddenBit = 7, unwrapBit = 8, groupDelayBit = 9, trackPeakBit = 12,
           quarterCoherenceBit = 13, proportionalBit = 16 };

// Bound in dB for both ends of the magnitude range: stored ends are clamped to -200..200, and
// readRange() gets the same limit.
constexpr int magnitudeLimit = 200;
// Limit in degrees for the unwrapped phase; 7200 is 20 full turns.
constexpr int phaseLimit = 7200;
// Stands in for a stored threshold outside -120..0 and for an entry left empty.
constexpr int defaultThreshold = -70;
// No decimal point: the level entries hold whole numbers, and stored fractions are rounded before
// they are shown.
const juce::String levelCharacters { "-0123456789" };
const juce::String digits { "0123456789" };
const juce::String liveView { "ViewLive" };
}

COptionsResponse::COptionsResponse (AnalysisSettingsLink& settingsLink)
    : AnalysisOptionsPage ("OptionsResponse", settingsLink)
{
}

// Positions are fixed and the group boxes alone follow the page width. Selections are set without
// notification, and listeners are added after the initial state, so building triggers no click
// handling.
void COptionsResponse::buildControls()
{
    const int width = getWidth() - 20;
    const auto settings = link.getAnalysisSettings();
    const auto bits = storedBits (Keys::section, Keys::respPlotProperties);

    addGroup ("General Settings", { 10, 10, width, 49 });
    addComboBox ("CboFFT", { 150, 28, 60, 20 }, "FFT:",
                 { { "MTW", 1 }, { "32k", 32768 }, { "16k", 16384 }, { "8k", 8192 }, { "4k", 4096 }, { "2k", 2048 },
                   { "1k", 1024 }, { "512", 512 }, { "256", 256 }, { "128", 128 } })
        .setSelectedId (settings.responseFFTSize, juce::dontSendNotification);
    // Applying compares the item text "Polar" and not the id, so a changed text must be changed
    // there too.
    addComboBox ("CboAvgType", { 395, 28, 60, 20 }, "Mag Avg Type:", { { "Polar", 1 }, { "Complex", 2 } })
        .setSelectedId (settings.magAvgPolar ? 1 : 2, juce::dontSendNotification);

    addGroup ("Graph Settings", { 10, 68, width, 171 });
    const int storedScale = storedInt (Keys::section, Keys::freqScale, 4);
    // Stored scales 1 to 3 are shown as they are; any other number, 4 included, selects "1/3
    // Octave".
    addComboBox ("CboScale", { 120, 86, 90, 20 }, "Frequency Scale:",
                 { { "Decade", 1 }, { "Octave", 3 }, { "1/3 Octave", 4 }, { "Lin", 2 } })
        .setSelectedId (storedScale >= 1 && storedScale <= 3 ? storedScale : 4, juce::dontSendNotification);
    int threshold = storedInt (Keys::section, Keys::magThreshold, defaultThreshold);
    if (threshold < -120 || threshold > 0)
        threshold = defaultThreshold;
    addEditor ("TxtMagThresh", { 170, 115, 40, 20 }, "Mag Threshold (dBFS):", levelCharacters, 4, juce::String (threshold));
    addToggle ("ChkInstaDot", { 196, 141, 40, 30 }, "Instantaneous Response:", bits[instantBit]);
    addToggle ("ChkTrackPeak", { 196, 170, 40, 30 }, "Track Peak:", bits[trackPeakBit]);
    addToggle ("ChkFullSizeLIR", { 196, 199, 40, 30 }, "Proportional Panes:", bits[proportionalBit]);

    addLabel ("Magnitude Range (dB):", { 305, 86, 150, 20 });
    const float limit = (float) magnitudeLimit;
    // Each end is clamped first and the pair compared afterwards, because clamping can make the
    // ends meet: a stored 250..300 becomes 200..200 and is then replaced by the default range as a
    // whole.
    float magMin = juce::jlimit (-limit, limit, storedFloat (Keys::section, Keys::magMin, (float) Keys::defaultMagMin));
    float magMax = juce::jlimit (-limit, limit, storedFloat (Keys::section, Keys::magMax, (float) Keys::defaultMagMax));
    if (magMin >= magMax)
        magMin = (float) Keys::defaultMagMin, magMax = (float) Keys::defaultMagMax;
    addEditor ("TxtMagMax", { 338, 115, 40, 20 }, "Max:", levelCharacters, 4, juce::String (juce::roundToInt (magMax)));
    addEditor ("TxtMagMin", { 416, 115, 40, 20 }, "Min:", levelCharacters, 4, juce::String (juce::roundToInt (magMin)));

    const auto step = [] (const char* key)
    {
        // A step of 0 or less would be no usable increment, so the default is shown in its place.
        const int value = storedInt (Keys::section, key, Keys::defaultDbStep);
        return juce::String (value < 1 ? Keys::defaultDbStep : value);
    };
    addEditor ("TxtZoom", { 415, 149, 40, 20 }, "Y-Zoom Increment (dB):", digits, 3, step (Keys::dbScaleY));
    addEditor ("TxtScroll", { 415, 178, 40, 20 }, "Y-Scroll Increment (dB):", digits, 3, step (Keys::dbScrollY));
    addEditor ("TxtGridInterval", { 415, 207, 40, 20 }, "Y-Grid Interval (dB):", digits, 3, step (Keys::dbInterval));

    addGroup ("Phase", { 10, 248, width, 78 });
    const bool unwrapped = bits[unwrapBit];
    // Both bits may be set in the configuration although the toggles exclude each other;
    // unwrapping wins then, and group delay is shown as off.
    const bool groupDelay = bits[groupDelayBit] && ! unwrapped;
    auto& unwrap = addToggle ("ChkUnwrapPhase", { 195, 260, 40, 30 }, "Unwrap Phase:", unwrapped);
    // The toggle that is on locks the other one, the same state buttonClicked() produces later.
    // With both off, both can be clicked.
    unwrap.setEnabled (! groupDelay);
    unwrap.addListener (this);
    auto& delay = addToggle ("ChkGroupDelayPhase", { 195, 289, 40, 30 }, "Phase as Group Delay:", groupDelay);
    delay.setEnabled (! unwrapped);
    delay.addListener (this);
    addLabel ("Unwrapped Phase Range:", { 300, 266, 200, 20 });
    // Created empty; showPhaseRangeMode() below fills in the numbers together with colour and
    // enablement.
    addEditor ("TxtPhaseMax", { 333, 295, 40, 20 }, "Max:", levelCharacters, 4, {});
    addEditor ("TxtPhaseMin", { 411, 295, 40, 20 }, "Min:", levelCharacters, 4, {});
    int phaseMin = -360, phaseMax = 360;
    // The stored range is read only while unwrapping is on. Otherwise the disabled editors show
    // -360 and 360, whatever is stored.
    if (unwrapped)
    {
        phaseMin = storedInt (Keys::section, Keys::unwrappedPhaseMin, -360);
        phaseMax = storedInt (Keys::section, Keys::unwrappedPhaseMax, 360);
        if (phaseMin >= phaseMax)
            phaseMin = -360, phaseMax = 360;
    }
    showPhaseRangeMode (unwrapped, phaseMin, phaseMax);

    addGroup ("Coherence", { 10, 335, width, 50 });
    // Shown as the opposite of its bit, so a configuration without the bit shows coherence.
    addToggle ("ChkCoh", { 180, 347, 40, 30 }, "Show Coherence:", ! bits[coherenceHiddenBit]);
    addToggle ("ChkCoh25", { 285, 347, 40, 30 }, "1/4 Height:", bits[quarterCoherenceBit]);
    // Stored as a fraction from 0 to 1 and shown as a percentage: 0.2 appears as 20.
    float blanking = storedFloat (Keys::section, Keys::cohBlank, 0.2f);
    if (blanking < 0.0f || blanking > 1.0f)
        blanking = 0.2f;
    addEditor ("TxtCohBlank", { 450, 353, 40, 20 }, "Blanking Threshold %:", digits, 3, juce::String (juce::roundToInt (blanking * 100.0f)));

    addGroup ("Live Impulse Response", { 10, 394, width, 51 });
    auto& lirFft = addComboBox ("CboLIRFFT", { 110, 412, 100, 20 }, "FFT Size:");
    // The size itself is the item id, so applying needs no parsing of the label, which depends on
    // the sample rate.
    for (int size : { 32768, 16384, 8192, 4096, 2048 })
        lirFft.addItem (fftSizeLabel (size, link.getSampleRate()), size);
    juce::String lirText;
    ConfigStore::getInstance()->getValue ({ Keys::section }, Keys::lirFft, lirText, "8k");
    int lirSize = Keys::defaultLirFft;
    // A size of 1 is the id of "MTW" in the box above; this box has no such item, so it falls back
    // like unreadable text.
    if (! fftSizeFromString (lirText, lirSize) || lirSize == 1)
        lirSize = Keys::defaultLirFft;
    lirFft.setSelectedId (lirSize, juce::dontSendNotification);
    int lirAvg = storedInt (Keys::section, Keys::lirAvg, Keys::defaultLirAvg);
    // Averages outside 2..16 become 1, "None". A number in between without an item, such as 3,
    // selects nothing and is left alone by applying.
    if (lirAvg < 2 || lirAvg > 16)
        lirAvg = 1;
    addComboBox ("CboLIRAvg", { 395, 412, 60, 20 }, "Averages:",
                 { { "None", 1 }, { "2 FIFO", 2 }, { "4 FIFO", 4 }, { "8 FIFO", 8 }, { "16 FIFO", 16 } })
        .setSelectedId (lirAvg, juce::dontSendNotification);

    addGroup ("Advanced Signal Selection", { 10, 454, width, 50 });
    bool multiDevice = false;
    ConfigStore::getInstance()->getBool ({ Keys::section }, Keys::multiDevice, multiDevice, false);
    addToggle ("ChkCrossDev", { 270, 466, 40, 30 }, "Allow Multi-Device Transfer Function:", multiDevice);
}

// Sets both phase editors at once, so that enablement, colour and numbers cannot drift apart
// between building and clicking.
void COptionsResponse::showPhaseRangeMode (bool unwrapped, int minimum, int maximum)
{
    const auto colour = unwrapped ? getLookAndFeel().findColour (juce::TextEditor::textColourId) : juce::Colour (disabledPhaseColour);
    for (const auto& [name, value] : { std::pair<const char*, int> ("TxtPhaseMin", minimum), { "TxtPhaseMax", maximum } })
        if (auto* phase = editor (name))
        {
            phase->setEnabled (unwrapped);
            phase->setColour (juce::TextEditor::textColourId, colour);
            // A text editor's colour setting affects text inserted later; what is already there
            // has to be recoloured separately.
            phase->applyColourToAllText (colour);
            phase->setText (juce::String (value), false);
        }
}

// Handles a click on either phase toggle: the partner is switched off and stays locked for as long
// as the clicked one is on.
void COptionsResponse::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();
    if (name != "ChkUnwrapPhase" && name != "ChkGroupDelayPhase")
        return;
    if (auto* other = toggle (name == "ChkUnwrapPhase" ? "ChkGroupDelayPhase" : "ChkUnwrapPhase"))
    {
        // Without notification, as the change would otherwise come back into this handler with the
        // roles swapped.
        other->setToggleState (false, juce::dontSendNotification);
        other->setEnabled (! button->getToggleState());
    }
    auto* unwrap = toggle ("ChkUnwrapPhase");
    // Each click puts the range back to -360..360, so numbers typed before are dropped and the
    // stored range is not read again until the page is built anew.
    showPhaseRangeMode (unwrap != nullptr && unwrap->isEnabled() && unwrap->getToggleState(), -360, 360);
}

// Reads the controls in turn and passes each setting on at once, apart from the display bits,
// which are collected. Missing controls and empty selections are passed over.
void COptionsResponse::applyBuiltPage()
{
    const auto run = [this] (ICommand& command) { link.execute (command); };
    // Starts a command for named plots of the live view; the caller adds the fields it wants
    // changed.
    const auto plotCommand = [] (const char* plots)
    {
        CCommandGraphPlot command;
        command.viewName = liveView;
        command.plotName = plots;
        return command;
    };

    // Combo boxes whose stored value is not among their items show no selection: that
    // setting stays as it is.
    if (const int fftSize = selectedId ("CboFFT"); fftSize > 0)
        link.setFFTSize (fftSize, "AllResponse");
    if (auto* averaging = comboBox ("CboAvgType"); averaging != nullptr && averaging->getSelectedId() > 0)
        link.setMagAvgPolar (averaging->getText() == "Polar", "AllResponse");

    // Starting from the stored bits keeps those this page has no control for.
    auto bits = storedBits (Keys::section, Keys::respPlotProperties);

    if (const int scaleId = selectedId ("CboScale"); scaleId > 0)
    {
        auto command = plotCommand ("AllResponse");
        command.frequencyScale = GraphViewSettings::frequencyScaleOf (scaleId);
        run (command);
        // The configuration keeps the box id, which building selects again, while the command
        // carries the converted scale.
        storeText (Keys::section, Keys::freqScale, juce::String (scaleId));
    }

    if (auto* thresholdEditor = editor ("TxtMagThresh"))
    {
        const auto text = thresholdEditor->getText().trim();
        // An empty entry counts as -70 and is accepted; 5 or -130 is refused.
        const int threshold = text.isEmpty() ? defaultThreshold : text.getIntValue();
        if (threshold > 0 || threshold < -120)
            refuse ("InvalidMagThreshold", thresholdTimer);
        else
        {
            CCommandMagnitudeThreshold command;
            command.threshold = threshold;
            run (command);
        }
        // Also runs after a refusal, so the rejected number stays visible for correction.
        thresholdEditor->setText (juce::String (threshold), true);
    }

    // Equal ends are refused as well, since the range would have no height. A refused range is
    // neither stored nor sent, so the former one stays in force.
    if (const auto [low, high] = readRange ("TxtMagMin", "TxtMagMax", magnitudeLimit); low < high)
    {
        storeText (Keys::section, Keys::magMin, juce::String (low));
        storeText (Keys::section, Keys::magMax, juce::String (high));
        // The range shown and the one a zoom reset returns to, as the view is built with.
        auto command = plotCommand ("AllMag");
        command.secondaryRange = command.secondaryLimits = true;
        command.secondaryMin = (float) low;
        command.secondaryMax = (float) high;
        run (command);
    }
    else
    {
        refuse ("InvalidMagRange", magnitudeRangeTimer);
    }

    bits.setBit (instantBit, isOn ("ChkInstaDot"));
    bits.setBit (trackPeakBit, isOn ("ChkTrackPeak"));
    bits.setBit (proportionalBit, isOn ("ChkFullSizeLIR"));

    // Y steps of the magnitude plots (plot kind 2); below 1 is corrected.
    const auto stepCommand = [&] (const char* editorName, auto fill)
    {
        int value = 0;
        // When readStep() yields nothing, no command goes out and the step keeps its value.
        if (! readStep (editorName, Keys::defaultDbStep, value))
            return;
        CCommandGraphPlot command;
        command.viewName = liveView;
        command.plotKind = 2;
        // The caller's function sets one flag with its value, so each command changes a single
        // step and leaves the other two alone.
        fill (command, value);
        run (command);
    };
    stepCommand ("TxtZoom", [] (CCommandGraphPlot& c, int v) { c.dbScale = true; c.dbScaleValue = v; });
    stepCommand ("TxtScroll", [] (CCommandGraphPlot& c, int v) { c.dbScroll = true; c.dbScrollValue = v; });

    auto* coherence = toggle ("ChkCoh");
    // Inverted on purpose to match the bit. If the toggle is missing, the bit is cleared and
    // coherence is shown.
    bits.setBit (coherenceHiddenBit, coherence != nullptr && ! coherence->getToggleState());
    bits.setBit (quarterCoherenceBit, isOn ("ChkCoh25"));

    if (int percent = 0; readInt ("TxtCohBlank", percent))
    {
        // Corrected to 20 without an alert and shown again, then passed on as a fraction: 35
        // becomes 0.35, and 150 becomes 20 and so 0.2.
        if (percent < 0 || percent > 100)
            percent = 20;
        showText ("TxtCohBlank", juce::String (percent));
        link.setCoherenceBlanking ((float) percent / 100.0f);
    }

    if (const int lirSize = selectedId ("CboLIRFFT"); lirSize > 0)
    {
        link.setLiveIRFFTSize (lirSize);
        const int rate = link.getSampleRate();
        auto command = plotCommand ("LIRLIN");
        command.primaryRange = true;
        command.primaryMin = 0.0f;
        // Length of the response in milliseconds, samples divided by samples per millisecond: 8192
        // at 48000 Hz gives 8192 / 48, about 170.7. An unknown rate counts as 48000, which also
        // avoids a division by zero.
        command.primaryMax = (float) lirSize / ((rate > 0 ? (float) rate : 48000.0f) / 1000.0f);
        run (command);
    }
    if (const int lirAvg = selectedId ("CboLIRAvg"); lirAvg > 0)
        link.setLiveIRAveraging (lirAvg);

    // A locked toggle counts as off, so the two phase modes cannot both reach the bits.
    const auto enabledAndOn = [this] (const char* name)
    {
        auto* button = toggle (name);
        return button != nullptr && button->isEnabled() && button->getToggleState();
    };
    const bool unwrapped = enabledAndOn ("ChkUnwrapPhase");
    bits.setBit (unwrapBit, unwrapped);
    bits.setBit (groupDelayBit, enabledAndOn ("ChkGroupDelayPhase"));
    {
        // Sends all collected bits together. A bit changed below this point would not reach the
        // plots.
        CCommandGraphPlot command;
        command.setProperties (bits, liveView, "AllResponse");
        run (command);
    }

    // With unwrapping off, the editors hold mere placeholders; storing them would overwrite the
    // user's unwrapped range.
    if (unwrapped)
    {
        if (const auto [low, high] = readRange ("TxtPhaseMin", "TxtPhaseMax", phaseLimit); low < high)
        {
            storeText (Keys::section, Keys::unwrappedPhaseMin, juce::String (low));
            storeText (Keys::section, Keys::unwrappedPhaseMax, juce::String (high));
            auto command = plotCommand ("AllPhase");
            command.secondaryRange = true;
            command.secondaryMin = (float) low;
            command.secondaryMax = (float) high;
            run (command);
        }
        else
        {
            refuse ("InvalidUnwrappedPhaseRange", phaseRangeTimer);
        }
    }

    stepCommand ("TxtGridInterval", [] (CCommandGraphPlot& c, int v) { c.dbInterval = true; c.dbIntervalValue = v; });

    // Kept in the configuration only; no command or link call accompanies it here.
    storeText (Keys::section, Keys::multiDevice, isOn ("ChkCrossDev") ? "1" : "0");
}

// For a refused range the minimum entry gets the focus, whichever end was wrong. Unknown ids give
// an empty name.
juce::String COptionsResponse::editorOfFocusTimer (int timerId) const
{
    switch (timerId)
    {
        case thresholdTimer: return "TxtMagThresh";
        case magnitudeRangeTimer: return "TxtMagMin";
        case phaseRangeTimer: return "TxtPhaseMin";
        default: return {};
    }
}
