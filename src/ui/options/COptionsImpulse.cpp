/*
 * Shows the stored impulse response settings as controls, and on apply checks each one, stores it
 * and passes display changes on to the plots as commands. Bad input is handled in two ways:
 * percentages, the split time and a high-pass frequency above the limit are corrected with an
 * alert sound, while a bad threshold, range or spectrograph size is refused. A refusal does not
 * stop the run, so the remaining settings are still stored. The change message goes out only at
 * the end, and only if nothing was refused.
 */
#include "ui/options/COptionsImpulse.h"

#include "app/CChangeMsg.h"
#include "app/ChangeMessageHub.h"
#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "dsp/CDataWindow.h"
#include "commands/CCommandGraphPlot.h"
#include "engine/CDecayAnalysis.h"
#include "ui/widgets/ComponentLookup.h"

namespace
{
namespace Keys = ConfigKeys::IRAnalysis;

// Passed to refuse() and mapped back to an editor by editorOfFocusTimer; noFocus marks a refusal
// that has no editor to return to.
enum FocusTimer { noFocus = 0, thresholdTimer = 1, frequencyRangeTimer = 2, spectroRangeTimer = 3 };
// Bit positions in the stored properties number, not masks: position 5 has the value 32. The peak
// bit means hidden, so the "Show IR Peak" box is its inverse on reading and on writing.
enum Bit { grayScaleBit = 5, peakHiddenBit = 10, histogramLineBit = 15 };

constexpr int rangeLimit = 200;
constexpr float highPassLimit = 12000.0f;
const juce::String levelCharacters { "-0123456789" };
const juce::String digits { "0123456789" };
const juce::String impulseView { "ViewImpulse" };

/** A stored integer, or the fallback when it lies outside low..high. */
int storedIntWithin (const char* key, int fallback, int low, int high)
{
    const int value = storedInt (Keys::section, key, fallback);
    return value >= low && value <= high ? value : fallback;
}
}

COptionsImpulse::COptionsImpulse (AnalysisSettingsLink& settingsLink)
    : AnalysisOptionsPage ("OptionsImpulse", settingsLink)
{
}

// Accepts 1, 2, 4 and so on up to 256, the same counts that buildControls puts in the list. 96
// lies in range but is no power of two; the lower bound keeps out 0 and negative numbers.
bool COptionsImpulse::isOfferedAverage (int averages)
{
    return averages >= 1 && averages <= 256 && juce::isPowerOfTwo (averages);
}

void COptionsImpulse::buildControls()
{
    const int width = getWidth() - 20;
    const auto bits = storedBits (Keys::section, Keys::properties);

    addGroup ("Time Domain Display Settings", { 10, 10, width, 115 });
    auto& fft = addComboBox ("CboFFT", { 135, 30, 85, 20 }, "FFT Size:", { { "512k", 524288 }, { "256k", 262144 } });
    // Five seconds at the sample rate.
    const int rate = link.getSampleRate() >= 1 ? link.getSampleRate() : 48000;
    // Item ids are sizes in samples. At 48000 Hz this entry has the id 240000 and reads "240k"; it
    // is the one size that depends on the sample rate and need not be a power of two.
    fft.addItem (juce::String (juce::roundToInt (5.0 * rate / 1000.0)) + "k", 5 * rate);
    for (const auto& [text, size] : { std::pair<const char*, int> ("128k", 131072), { "64k", 65536 }, { "32k", 32768 },
                                      { "16k", 16384 }, { "8k", 8192 }, { "4k", 4096 }, { "2k", 2048 }, { "1k", 1024 },
                                      { "512", 512 }, { "256", 256 }, { "128", 128 } })
        fft.addItem (text, size);
    fft.setSelectedId (storedIntWithin (Keys::fft, 16384, 128, 524288), juce::dontSendNotification);

    auto& averages = addComboBox ("CboAvg", { 135, 60, 85, 20 }, "Averages:", { { "None", 1 } });
    for (int count = 2; count <= 256; count *= 2)
        averages.addItem (juce::String (count), count);
    // Every count the list offers is read back.
    const int storedAverages = storedInt (Keys::section, Keys::avg, 1);
    averages.setSelectedId (isOfferedAverage (storedAverages) ? storedAverages : 1, juce::dontSendNotification);

    addEditor ("TxtOverlap", { 135, 90, 85, 20 }, "Overlap %:", digits, 2, juce::String (storedIntWithin (Keys::overlap, 0, 0, 99)));
    addToggle ("ChkPeak", { 415, 25, 40, 30 }, "Show IR Peak:", ! bits[peakHiddenBit]);
    // Despite its name this is a text editor, holding milliseconds from 0 to 100.
    addEditor ("ChkAlcons", { 415, 60, 40, 20 }, "AlCons Split Time (ms):", digits, 3, juce::String (storedIntWithin (Keys::alCons, CDecayAnalysis::defaultDirectWindowMs, 0, 100)));
    addEditor ("TxtMagThresh", { 415, 90, 40, 20 }, "Mag Threshold (dBFS):", levelCharacters, 4,
               juce::String (storedIntWithin (Keys::magThreshold, 0, -120, 0)));

    addGroup ("Filter Settings", { 10, 135, width, 55 });
    bool highPass = true;
    ConfigStore::getInstance()->getBool ({ Keys::section }, Keys::hpf, highPass, true);
    addToggle ("ChkHPF", { 210, 151, 40, 30 }, "High Pass Filter:", highPass).addListener (this);
    // The frequency can be edited only while the filter is on; buttonClicked keeps this up when
    // the box changes.
    addEditor ("TxtHPF", { 415, 155, 40, 20 }, "Frequency:", ".0123456789", 7,
               juce::String (storedFloat (Keys::section, Keys::hpfFreq, 8.0f), 2))
        .setEnabled (highPass);

    addGroup ("Frequency Display Settings", { 10, 200, width, 85 });
    addComboBox ("CboSmoothing", { 135, 250, 85, 20 }, "Smoothing:",
                 { { "None", 1 }, { "1/48 Oct", 7 }, { "1/24 Oct", 6 }, { "1/12 Oct", 5 }, { "1/6 Oct", 4 },
                   { "1/3 Oct", 3 }, { "Octave", 2 } })
        .setSelectedId (storedInt (Keys::section, Keys::smoothing, 1), juce::dontSendNotification);
    addLabel ("Magnitude Range (dB):", { 270, 220, 150, 20 });
    // Each limit is clamped first and the pair is compared afterwards. A stored 250 to 300 becomes
    // 200 to 200, is no longer a range, and falls back to -36 to 18 as a whole.
    int freqMin = juce::jlimit (-rangeLimit, rangeLimit, juce::roundToInt (storedFloat (Keys::section, Keys::freqMin, -36.0f)));
    int freqMax = juce::jlimit (-rangeLimit, rangeLimit, juce::roundToInt (storedFloat (Keys::section, Keys::freqMax, 18.0f)));
    if (freqMin >= freqMax)
        freqMin = -36, freqMax = 18;
    addEditor ("TxtFreqMax", { 303, 250, 40, 20 }, "Max:", levelCharacters, 4, juce::String (freqMax));
    addEditor ("TxtFreqMin", { 381, 250, 40, 20 }, "Min:", levelCharacters, 4, juce::String (freqMin));

    addGroup ("Spectrograph Settings", { 10, 295, width, 120 });
    addComboBox ("CboSpectroFFT", { 135, 315, 85, 20 }, "FFT Size:",
                 { { "32k", 32768 }, { "16k", 16384 }, { "8k", 8192 }, { "4k", 4096 }, { "2k", 2048 }, { "1k", 1024 },
                   { "512", 512 }, { "256", 256 }, { "128", 128 } })
        .setSelectedId (storedIntWithin (Keys::spectroFft, 1024, 128, 32768), juce::dontSendNotification);
    addEditor ("TxtSpectroOverlap", { 135, 345, 85, 20 }, "Overlap %:", digits, 2,
               juce::String (storedIntWithin (Keys::spectroOverlap, 75, 0, 99)));
    addToggle ("ChkSpectroGrayscale", { 135, 375, 40, 30 }, "Grayscale:", bits[grayScaleBit]);
    auto& window = addComboBox ("CboSpectroWindow", { 355, 315, 120, 20 }, {});
    addCaption (window, "Data Window:", juce::Justification::centredLeft);
    const auto windowNames = getWindowTypeNames();
    // Ids start at 1 because a combo box uses 0 for no selection.
    for (int i = 0; i < windowNames.size(); ++i)
        window.addItem (windowNames[i], i + 1);
    // Selected by name, so the order of the list need not match the type numbers in the store.
    selectComboItemByText (&window, windowTypeName (storedIntWithin (Keys::spectroWindow, 6, 0, 9)));
    addLabel ("Dynamic Range (dB FS):", { 270, 345, 150, 20 });
    int spectroMin = storedInt (Keys::section, Keys::spectroMin, -66);
    int spectroMax = storedInt (Keys::section, Keys::spectroMax, -30);
    // Unlike the magnitude range, a pair beyond the limits is not clamped but replaced as a whole.
    // The three tests together bound both ends: the minimum from below, the maximum from above,
    // and their order the rest.
    if (spectroMax < spectroMin || spectroMin < -rangeLimit || spectroMax > rangeLimit)
        spectroMin = -66, spectroMax = -30;
    addEditor ("TxtSpectroMax", { 303, 375, 40, 20 }, "Max:", levelCharacters, 4, juce::String (spectroMax));
    addEditor ("TxtSpectroMin", { 381, 375, 40, 20 }, "Min:", levelCharacters, 4, juce::String (spectroMin));

    addGroup ("Histogram Settings", { 10, 425, width, 55 });
    addToggle ("ChkHistoLine", { 135, 439, 40, 30 }, "Plot As Line:", bits[histogramLineBit]);
}

void COptionsImpulse::buttonClicked (juce::Button* button)
{
    if (button->getName() == "ChkHPF")
        if (auto* frequency = editor ("TxtHPF"))
            frequency->setEnabled (button->getToggleState());
}

// Corrects where other settings refuse: 150 typed for the split time, with its limit of 100, is
// shown and stored as 100 after the alert sound. If readInt yields no value, the stored one stays.
void COptionsImpulse::storeCorrectedPercent (const char* editorName, int limit, const char* key)
{
    int value = 0;
    if (! readInt (editorName, value))
        return;
    if (value < 0 || value > limit)
    {
        value = juce::jlimit (0, limit, value);
        playAlertSound();
    }
    // Written back even when in range, so the editor shows the number as it was understood.
    showText (editorName, juce::String (value));
    storeText (Keys::section, key, juce::String (value));
}

// Order matters in three places: the FFT size is read before the spectrograph size is checked
// against it, the filter box is corrected before its state is stored, and the change message comes
// after everything else.
void COptionsImpulse::applyBuiltPage()
{
    const auto run = [this] (CCommandGraphPlot& command) { link.execute (command); };
    // Sets only the target of the command. The caller adds the range values and the flag that goes
    // with them.
    const auto plotCommand = [] (const char* plots)
    {
        CCommandGraphPlot command;
        command.viewName = impulseView;
        command.plotName = plots;
        return command;
    };

    const int fftSize = selectedId ("CboFFT");
    if (fftSize > 0)
        storeText (Keys::section, Keys::fft, juce::String (fftSize));
    if (const int averages = selectedId ("CboAvg"); averages > 0)
        storeText (Keys::section, Keys::avg, juce::String (averages));

    storeCorrectedPercent ("TxtOverlap", 99, Keys::overlap);
    storeCorrectedPercent ("ChkAlcons", 100, Keys::alCons);

    if (auto* threshold = editor ("TxtMagThresh"))
    {
        const int value = threshold->getText().trim().getIntValue();
        // Both ends are valid: 0 and -120 are stored, 1 and -121 are refused. The editor is
        // rewritten with the parsed number in either case.
        if (value > 0 || value < -120)
            refuse ("InvalidMagThreshold", thresholdTimer);
        else
            storeText (Keys::section, Keys::magThreshold, juce::String (value));
        threshold->setText (juce::String (value), false);
    }

    // A stored smoothing that is not among the items shows no selection: it stays as it is.
    if (const int smoothing = selectedId ("CboSmoothing"); smoothing > 0)
        storeText (Keys::section, Keys::smoothing, juce::String (smoothing));

    // Both limits are stored together or not at all, and the plots get the new range only when it
    // is accepted.
    if (const auto [low, high] = readRange ("TxtFreqMin", "TxtFreqMax", rangeLimit); high > low)
    {
        storeText (Keys::section, Keys::freqMin, juce::String (low));
        storeText (Keys::section, Keys::freqMax, juce::String (high));
        auto command = plotCommand ("AllIRFreq");
        command.secondaryRange = true;
        command.secondaryMin = (float) low;
        command.secondaryMax = (float) high;
        run (command);
    }
    else
    {
        refuse ("InvalidIRFreqDBRange", frequencyRangeTimer);
    }

    // Stays 0 if the editor is missing, which the code below treats as filter off.
    float frequency = 0.0f;
    if (auto* highPassEditor = editor ("TxtHPF"))
    {
        frequency = highPassEditor->getText().trim().getFloatValue();
        if (frequency > highPassLimit)
        {
            frequency = highPassLimit;
            playAlertSound();
        }
        highPassEditor->setText (juce::String (frequency, 2), false);
    }
    // Without a positive frequency the filter is switched off, and this must come before isOn
    // reads the box below. The box changes without notification, so buttonClicked does not run and
    // the editor is disabled here by hand.
    if (frequency <= 0.0f)
    {
        if (auto* highPass = toggle ("ChkHPF"))
            highPass->setToggleState (false, juce::dontSendNotification);
        if (auto* highPassEditor = editor ("TxtHPF"))
            highPassEditor->setEnabled (false);
    }
    storeText (Keys::section, Keys::hpf, isOn ("ChkHPF") ? "1" : "0");
    storeText (Keys::section, Keys::hpfFreq, juce::String (frequency, 2));

    // Compared with the size selected on this page, not with the stored one: 32768 is refused
    // beside a main size of 16384, while equal sizes pass.
    if (const int spectroFft = selectedId ("CboSpectroFFT"); spectroFft > fftSize)
        refuse ("InvalidIRSpectroFFT", noFocus);
    else if (spectroFft > 0)
        storeText (Keys::section, Keys::spectroFft, juce::String (spectroFft));

    storeCorrectedPercent ("TxtSpectroOverlap", 99, Keys::spectroOverlap);

    // Nothing is written to the store here, unlike for the magnitude range; the command alone
    // carries the two limits.
    if (const auto [low, high] = readRange ("TxtSpectroMin", "TxtSpectroMax", rangeLimit); low < high)
    {
        auto command = plotCommand ("AllIRSpectro");
        command.spectroRange = true;
        command.spectroMin = (float) low;
        command.spectroMax = (float) high;
        run (command);
    }
    else
    {
        refuse ("InvalidIRSpectroRange", spectroRangeTimer);
    }

    // Read afresh from the store, so that all bits other than the three set below keep their
    // values.
    auto bits = storedBits (Keys::section, Keys::properties);
    bits.setBit (grayScaleBit, isOn ("ChkSpectroGrayscale"));
    bits.setBit (peakHiddenBit, ! isOn ("ChkPeak"));
    bits.setBit (histogramLineBit, isOn ("ChkHistoLine"));
    // The three plot groups get the same complete set of bits, each in a command of its own.
    for (const char* plots : { "AllIRSpectro", "AllIRTime", "AllIRHisto" })
    {
        CCommandGraphPlot command;
        command.setProperties (bits, impulseView, plots);
        run (command);
    }

    // The store holds the type number, so the shown name is translated back, the reverse of the
    // selection in buildControls.
    if (auto* window = comboBox ("CboSpectroWindow"))
        storeText (Keys::section, Keys::spectroWindow, juce::String (windowTypeFromName (window->getText())));

    // Sent last, so that listeners who read the store find the new values already there.
    if (! isRefused())
    {
        CChangeMsg message (CChangeMsg::kindConfiguration);
        message.setValue ("Config", {});
        ChangeMessageHub::getInstance()->sendChangeMessage (message);
    }
}

// An empty name means that no editor is to get the focus, as for noFocus.
juce::String COptionsImpulse::editorOfFocusTimer (int timerId) const
{
    switch (timerId)
    {
        case thresholdTimer: return "TxtMagThresh";
        case frequencyRangeTimer: return "TxtFreqMin";
        case spectroRangeTimer: return "TxtSpectroMin";
        default: return {};
    }
}
