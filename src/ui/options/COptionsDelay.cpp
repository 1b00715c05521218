/*
 * Builds the delay controls from the stored settings, keeps the two spinner editors on one whole
 * number of samples, and writes the edits back on apply. Stored values that are out of range are
 * replaced while building, before an editor shows them. Applying takes two routes: spinner step,
 * FFT size and averages go to the store as text, while the two tracking values travel as commands
 * through the settings link. A refused tracking value passes a timer id to refuse(), and
 * editorOfFocusTimer turns that id back into an editor name.
 */
#include "ui/options/COptionsDelay.h"

#include "app/ConfigKeys.h"
#include "dsp/NumericHelpers.h"
#include "commands/CCommandDelayTrack.h"

namespace
{
namespace Keys = ConfigKeys::DelaySettings;

enum FocusTimer { sensitivityTimer = 1, tetherTimer = 2 };

constexpr int defaultLocaterSize = 65536;
constexpr int largestLocaterSize = 524288;
const juce::String digits { "0123456789" };
}

COptionsDelay::COptionsDelay (AnalysisSettingsLink& settingsLink)
    : AnalysisOptionsPage ("OptionsDelay", settingsLink)
{
}

// The divisor is samples per millisecond, so 100 samples at 48000 Hz give 100 / 48 = "2.08".
// Dividing by 1000.0 keeps 44100 Hz at 44.1 instead of cutting it to 44.
juce::String COptionsDelay::millisecondsText (int samples, int sampleRate)
{
    return juce::String (sampleRate > 0 ? samples / (sampleRate / 1000.0) : 0.0, 2);
}

void COptionsDelay::buildControls()
{
    const int width = getWidth() - 20;
    const auto atLeast = [] (const char* key, int fallback, int lowest)
    {
        // A value that is too low gives the fallback, not the lowest allowed one: a stored
        // tracking step of 0 shows as 5, not 1. There is no upper check.
        const int value = storedInt (Keys::section, key, fallback);
        return value < lowest ? fallback : value;
    };

    addGroup ("Delay Spinner Increment", { 10, 10, width, 55 });
    const int increment = juce::jmax (1, storedInt (Keys::section, Keys::spinnerInc, 1));
    // Only these two editors get the page as listener, because each one's text depends on the
    // other's.
    for (auto* spinner : { &addEditor ("TxtSamples", { 150, 30, 60, 20 }, "Samples:", digits, 4, juce::String (increment)),
                           &addEditor ("TxtTime", { 357, 30, 60, 20 }, "Milliseconds:", ".0123456789", 5,
                                       millisecondsText (increment, link.getSampleRate())) })
        spinner->addListener (this);

    addGroup ("Delay Locater", { 10, 75, width, 55 });
    int locaterSize = storedInt (Keys::section, Keys::fftSize, defaultLocaterSize);
    if (locaterSize <= 1 || locaterSize > largestLocaterSize)
        locaterSize = defaultLocaterSize;
    addComboBox ("CboFFT", { 150, 95, 60, 20 }, "FFT Size:",
                 { { "512k", 524288 }, { "256k", 262144 }, { "128k", 131072 }, { "64k", 65536 }, { "32k", 32768 },
                   { "16k", 16384 }, { "8k", 8192 }, { "4k", 4096 }, { "2k", 2048 }, { "1k", 1024 }, { "512", 512 },
                   { "256", 256 }, { "128", 128 } })
        .setSelectedId (locaterSize, juce::dontSendNotification);
    addEditor ("TxtAvg", { 357, 95, 60, 20 }, "Averages:", digits, 3,
               juce::String (juce::jmax (0, storedInt (Keys::section, Keys::numAverages, 1))));

    addGroup ("Delay Tracking", { 10, 140, width, 55 });
    addEditor ("TxtSensitivity", { 150, 160, 60, 20 }, "Acceptance Window:", digits, 4,
               juce::String (atLeast (Keys::delayTrackSensitivity, Keys::defaultDelayTrackSensitivity, 1)));
    addEditor ("TxtTether", { 358, 160, 60, 20 }, "Step (ms):", digits, 4, juce::String (atLeast (Keys::delayTrackTether, 5, 1)));

    // This page's captions take the look-and-feel's label font.
    for (auto* child : getChildren())
        if (auto* caption = dynamic_cast<juce::Label*> (child))
            caption->setFont (getLookAndFeel().getLabelFont (*caption));
}

// The whole sample count is the master value and the milliseconds are derived from it, so a typed
// time is first turned into samples and then shown again as the time those samples really take.
void COptionsDelay::updateSpinnerIncrement (bool fromSamples)
{
    auto* samplesEditor = editor ("TxtSamples");
    auto* timeEditor = editor ("TxtTime");
    if (samplesEditor == nullptr || timeEditor == nullptr)
        return;

    const int rate = link.getSampleRate();
    int samples = fromSamples ? samplesEditor->getText().trim().getIntValue()
                              : msToSamples (timeEditor->getText().trim().getFloatValue(), (float) rate);
    if (samples < 1)
    {
        samples = 1;
        playAlertSound();
    }
    // Both texts are rewritten whichever one was typed; false keeps setText from sending a change
    // message.
    samplesEditor->setText (juce::String (samples), false);
    timeEditor->setText (millisecondsText (samples, rate), false);
}

void COptionsDelay::textEditorReturnKeyPressed (juce::TextEditor& changed)
{
    if (changed.getName() == "TxtSamples" || changed.getName() == "TxtTime")
        updateSpinnerIncrement (changed.getName() == "TxtSamples");
}

void COptionsDelay::textEditorFocusLost (juce::TextEditor& changed)
{
    if (changed.getName() != "TxtSamples" && changed.getName() != "TxtTime")
        return;
    changed.setCaretPosition (0);
    updateSpinnerIncrement (changed.getName() == "TxtSamples");
}

void COptionsDelay::applyBuiltPage()
{
    if (int increment = 0; readInt ("TxtSamples", increment))
    {
        if (increment <= 1)
        {
            increment = 1;
            showText ("TxtSamples", "1");
        }
        storeText (Keys::section, Keys::spinnerInc, juce::String (increment));
    }
    // A stored size that is not among the items shows no selection: it stays as it is.
    if (const int locaterSize = selectedId ("CboFFT"); locaterSize > 0)
        storeText (Keys::section, Keys::fftSize, juce::String (locaterSize));
    if (int averages = 0; readInt ("TxtAvg", averages))
        storeText (Keys::section, Keys::numAverages, juce::String (averages));

    // The two tracking values are checked apart and sent in a command each, so a refused window
    // does not hold back a valid step. Nothing stored above is undone by a refusal.
    if (int sensitivity = 0; readInt ("TxtSensitivity", sensitivity))
    {
        if (sensitivity > 0)
        {
            CCommandDelayTrack command;
            command.measurementNames.add ("AllResponse");
            command.sensitivity = sensitivity;
            link.execute (command);
        }
        else
        {
            refuse ("InvalidDelayTrackSensitivity", sensitivityTimer);
        }
    }
    if (int tether = 0; readInt ("TxtTether", tether))
    {
        if (tether > 0)
        {
            CCommandDelayTrack command;
            command.measurementNames.add ("AllResponse");
            command.tether = (float) tether;
            link.execute (command);
        }
        else
        {
            refuse ("InvalidDelayTrackTether", tetherTimer);
        }
    }
}

// Every id other than sensitivityTimer leads to the step editor, so a further timer needs its own
// case here.
juce::String COptionsDelay::editorOfFocusTimer (int timerId) const
{
    return timerId == sensitivityTimer ? "TxtSensitivity" : "TxtTether";
}
