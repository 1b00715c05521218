/*
 * Shows the stored spectrum, RTA and spectrograph settings and, on apply, sends them through the
 * settings link and plot commands to one view, chosen when applying starts. Display bits are
 * gathered in a local copy and go out in a single command, which has to follow the last change to
 * them. Ranges whose ends are out of order are refused with an alert, while steps, hold time,
 * slice height and history are corrected and applied. Between building and applying, the listeners
 * keep dependent controls in step: the level range, the hold time and the memory estimate.
 */
#include "ui/options/COptionsSpectrum.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "dsp/CDataWindow.h"
#include "engine/IMathModule.h"
#include "graph/ActiveGraphViewLock.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "graph/CGraphView.h"
#include "graph/GraphViewSettings.h"
#include "commands/CCommandGraphPlot.h"
#include "ui/widgets/ComponentLookup.h"

namespace
{
namespace Keys = ConfigKeys::SettingsSpec;

// Ids that link a refused range to its entry: applyBuiltPage() passes them to refuse(),
// editorOfFocusTimer() maps them back.
enum FocusTimer { rtaRangeTimer = 1, spectroRangeTimer = 2 };
// Positions inside the stored spectrum plot properties; changing a number would give saved
// configurations another meaning.
enum Bit { linesBit = 1, lineOverBarBit = 2, peakHoldBit = 3, grayScaleBit = 5, calibratedBit = 11, trackPeakBit = 12, thdBit = 14 };
// Stored values of the peak type. The box uses the value plus 1 as item id, so timed is item 2 and
// infinite item 3.
enum PeakType { timedPeak = 1, infinitePeak = 2 };

// Bound in dB for the ends of both the RTA range and the spectrograph range.
constexpr int rtaLimit = 200;
const juce::String levelCharacters { "-0123456789" };
const juce::String digits { "0123456789" };
}

COptionsSpectrum::COptionsSpectrum (AnalysisSettingsLink& settingsLink)
    : AnalysisOptionsPage ("OptionsSpectrum", settingsLink)
{
}

// Counts fftSize / 2 + 1 bins per slice at 8 bytes each, rounded down to whole megabytes. For an
// FFT of 16384 and 1000 slices that is 8193 * 1000 * 8 = 65544000 bytes, shown as "62 Mb".
juce::String COptionsSpectrum::memoryEstimateText (int fftSize, int slices)
{
    const auto bytes = ((juce::int64) fftSize / 2 + 1) * slices * 8;
    return juce::String (bytes / 1024 / 1024) + " Mb";
}

// Names the view the page applies to: the active graph's view unless its mode is 1, else the live
// view, which also serves when no graph or view is active.
juce::String COptionsSpectrum::targetViewName()
{
    if (auto* graph = CGraphMgr::getInstance()->findGraph ("ActiveGraph"))
    {
        // Held until the name has been read, so the view is not used outside the lock.
        ActiveGraphViewLock active (*graph);
        if (active && active->getMode() != 1)
            return active->getName();
    }
    return "ViewLive";
}

void COptionsSpectrum::buildControls()
{
    const int width = getWidth() - 20;
    const auto settings = link.getAnalysisSettings();
    const auto bits = storedBits (Keys::section, Keys::specPlotProperties);

    addGroup ("General Settings", { 10, 10, width, 54 });
    auto& window = addComboBox ("CboWindow", { 120, 30, 120, 20 }, "Data Window:");
    const auto windowNames = getWindowTypeNames();
    // Ids start at 1 because a combo box reserves 0 for "nothing selected". They are mere
    // positions; selecting and applying both go by the item's text.
    for (int i = 0; i < windowNames.size(); ++i)
        window.addItem (windowNames[i], i + 1);
    selectComboItemByText (&window, windowTypeName (settings.spectrumWindow));
    auto& fft = addComboBox ("CboFFT", { 375, 30, 80, 20 }, "FFT:",
                             { { "32k", 32768 }, { "16k", 16384 }, { "8k", 8192 }, { "4k", 4096 }, { "2k", 2048 },
                               { "1k", 1024 }, { "512", 512 }, { "256", 256 }, { "128", 128 } });
    fft.setSelectedId (settings.spectrumFFTSize, juce::dontSendNotification);
    fft.addListener (this);

    addGroup ("Graph Settings", { 10, 74, width, 115 });
    auto& scale = addComboBox ("CboScale", { 150, 94, 90, 20 }, "Frequency Scale:",
                               { { "Decade", 1 }, { "Octave", 3 }, { "1/3 Octave", 4 }, { "Lin", 2 } });
    const int storedScale = storedInt (Keys::section, Keys::freqScale, 4);
    scale.setSelectedId (storedScale >= 1 && storedScale <= 3 ? storedScale : 4, juce::dontSendNotification);

    addLabel ("Magnitude Range (dB):", { 89, 124, 150, 20 });
    // Clamped before the comparison, since clamping can make both ends equal; the pair then falls
    // back to -100..0 together.
    int rtaMin = juce::jlimit (-rtaLimit, rtaLimit, storedInt (Keys::section, Keys::rtaMin, -100));
    int rtaMax = juce::jlimit (-rtaLimit, rtaLimit, storedInt (Keys::section, Keys::rtaMax, 0));
    if (rtaMin >= rtaMax)
        rtaMin = -100, rtaMax = 0;
    addEditor ("TxtDbMax", { 122, 154, 40, 20 }, "Max:", levelCharacters, 4, juce::String (rtaMax));
    addEditor ("TxtDbMin", { 200, 154, 40, 20 }, "Min:", levelCharacters, 4, juce::String (rtaMin));

    const auto step = [] (const char* key, int fallback)
    {
        // Unlike the zoom and scroll steps, which fall back to 3, the grid interval falls back to
        // 12, hence the parameter.
        const int value = storedInt (Keys::section, key, fallback);
        return juce::String (value < 1 ? fallback : value);
    };
    addEditor ("TxtZoom", { 415, 94, 40, 20 }, "Y-Zoom Increment (dB):", digits, 3, step (Keys::dbScaleY, 3));
    addEditor ("TxtScroll", { 415, 124, 40, 20 }, "Y-Scroll Increment (dB):", digits, 3, step (Keys::dbScrollY, 3));
    addEditor ("TxtInterval", { 415, 154, 40, 20 }, "Y-Grid Interval (dB):", digits, 3, step (Keys::dbInterval, 12));

    addGroup ("RTA Display Settings", { 10, 199, width, 145 });
    addLabel ("Banded Data:", { 65, 219, 80, 20 });
    // Two bits encode three choices. The "Both" bit takes precedence if both are set, and neither
    // set means bars.
    const int shownBanding = bits[lineOverBarBit] ? 2 : bits[linesBit] ? 1 : 0;
    const char* bandingNames[] { "RdoBars", "RdoLines", "RdoLineOverBar" };
    const char* bandingTexts[] { "Bars", "Lines", "Both" };
    for (int i = 0; i < 3; ++i)
    {
        const int x = 145 + i * 60;
        auto& radio = addToggle (bandingNames[i], { x, 216, 20, 20 }, {}, i == shownBanding);
        // The shared group id makes the three exclude each other, so at most one of the two
        // banding bits is set on apply.
        radio.setRadioGroupId (1, juce::dontSendNotification);
        addLabel (bandingTexts[i], { x + 20, 219, 33, 20 });
    }
    // Listened to because a click replaces the magnitude range in the editors.
    addToggle ("ChkPlotCalibrated", { 150, 237, 40, 30 }, "Plot Calibrated Level:", bits[calibratedBit]).addListener (this);
    addToggle ("ChkShowTHD", { 150, 267, 40, 30 }, "Show THD:", bits[thdBit]);
    addToggle ("ChkTrackPeak", { 150, 297, 40, 30 }, "Track Peak:", bits[trackPeakBit]);
    addToggle ("ChkTrackHold", { 415, 215, 40, 30 }, "Peak Hold:", storedInt (Keys::section, Keys::peakHoldEnable, 0) > 0);
    const int peakType = storedInt (Keys::section, Keys::peakHoldType, infinitePeak);
    auto& peak = addComboBox ("CboPeak", { 415, 248, 90, 20 }, "Peak Type:",
                              { { peakHoldTypeName (timedPeak), timedPeak + 1 }, { peakHoldTypeName (infinitePeak), infinitePeak + 1 } });
    // A stored type other than 1 or 2 matches no item; the box is then empty and applying uses the
    // infinite type.
    peak.setSelectedId (peakType + 1, juce::dontSendNotification);
    peak.addListener (this);
    const int holdMs = storedInt (Keys::section, Keys::peakHoldMs, 0);
    // Stored in milliseconds and shown in whole seconds, rounded down: 2500 appears as 2, and zero
    // or a negative time as 0.
    holdTimeEditor = &addEditor ("TxtPeakMS", { 415, 278, 40, 20 }, "Hold:", digits, 2, juce::String (holdMs > 0 ? holdMs / 1000 : 0));
    // Only the timed type has a hold time to edit; comboBoxChanged() repeats this test when the
    // choice changes.
    holdTimeEditor->setEnabled (peakType == timedPeak);
    addLabel ("Seconds", { 458, 281, 100, 20 });
    bool peakUseAvg = false;
    ConfigStore::getInstance()->getBool ({ Keys::section }, Keys::peakUseAvg, peakUseAvg, false);
    addToggle ("CkhPeakAvg", { 415, 298, 40, 30 }, "Averaged:", peakUseAvg);

    addGroup ("Spectrograph Settings", { 10, 354, width, 115 });
    addEditor ("TxtSliceView", { 190, 374, 40, 20 }, "Slice Height:", digits, 2,
               juce::String (storedInt (Keys::section, Keys::spectroSliceHeight, 4)));
    addEditor ("TxtSliceHistory", { 190, 404, 40, 20 }, "Slices in History:", digits, 4,
               juce::String (storedInt (Keys::section, Keys::spectroHistory, 1000))).addListener (this);
    auto& memory = addLabel ({}, { 190, 434, 100, 20 });
    // updateMemoryEstimate() finds the label by this name.
    memory.setName ("LblSpectroRAM");
    addCaption (memory, "Min Memory Required:");
    addToggle ("ChkGrayScale", { 415, 427, 40, 30 }, "Grayscale:", bits[grayScaleBit]);
    addLabel ("Dynamic Range (dB FS):", { 304, 374, 150, 20 });
    int spectroMin = storedInt (Keys::section, Keys::spectroMin, -66);
    int spectroMax = storedInt (Keys::section, Keys::spectroMax, -30);
    // Not clamped like the RTA range: one end beyond the limit discards both, so a stored
    // -250..-30 is shown as -66..-30.
    if (spectroMin > spectroMax || spectroMin < -rtaLimit || spectroMax > rtaLimit)
        spectroMin = -66, spectroMax = -30;
    addEditor ("TxtSpectroMax", { 337, 404, 40, 20 }, "Max:", levelCharacters, 4, juce::String (spectroMax));
    addEditor ("TxtSpectroMin", { 415, 404, 40, 20 }, "Min:", levelCharacters, 4, juce::String (spectroMin));

    // Has to come last, as it needs both the history entry and the label to exist.
    updateMemoryEstimate();
}

// Runs at the end of building and on each edit of the history length. While building is
// incomplete, a missing control makes it do nothing.
void COptionsSpectrum::updateMemoryEstimate()
{
    auto* history = editor ("TxtSliceHistory");
    auto* memory = dynamic_cast<juce::Label*> (findChildByName (this, "LblSpectroRAM"));
    if (history != nullptr && memory != nullptr)
        memory->setText (memoryEstimateText (link.getAnalysisSettings().spectrumFFTSize, history->getText().getIntValue()),
                         juce::dontSendNotification);
}

// Applies the page from top to bottom. Ranges that are refused leave their former values in force,
// and the remaining settings are still applied.
void COptionsSpectrum::applyBuiltPage()
{
    // Looked up once, so that all commands of this apply reach the same view even if another one
    // becomes active meanwhile.
    const auto view = targetViewName();
    // Bits without a control on this page are carried over from the stored value.
    auto bits = storedBits (Keys::section, Keys::specPlotProperties);

    const auto run = [this] (CCommandGraphPlot& command) { link.execute (command); };
    const auto plotCommand = [&view] (const char* plots)
    {
        CCommandGraphPlot command;
        command.viewName = view;
        command.plotName = plots;
        return command;
    };

    if (auto* window = comboBox ("CboWindow"))
        link.setWindow (windowTypeFromName (window->getText()), "AllSpectrum");
    // A size that is not among the items (set elsewhere) shows no selection: it stays as it is.
    if (const int fftSize = selectedId ("CboFFT"); fftSize > 0)
        link.setFFTSize (fftSize, "AllSpectrum");
    if (const int scaleId = selectedId ("CboScale"); scaleId > 0)
    {
        auto command = plotCommand ("AllSpectrum");
        command.frequencyScale = GraphViewSettings::frequencyScaleOf (scaleId);
        run (command);
        storeText (Keys::section, Keys::freqScale, juce::String (scaleId));
    }

    // "Bars" has no bit of its own: choosing it clears both this bit and the next.
    bits.setBit (lineOverBarBit, isOn ("RdoLineOverBar"));
    bits.setBit (linesBit, isOn ("RdoLines"));
    bits.setBit (calibratedBit, isOn ("ChkPlotCalibrated"));
    bits.setBit (trackPeakBit, isOn ("ChkTrackPeak"));

    if (auto* hold = toggle ("ChkTrackHold"))
        link.setPeakHoldEnable (hold->getToggleState());
    // Peak hold goes two ways, to the link just above and as a display bit with the other
    // properties; both must follow the same toggle.
    bits.setBit (peakHoldBit, isOn ("ChkTrackHold"));

    // The id is the type plus 1; an empty box counts as infinite.
    const int peakType = selectedId ("CboPeak") == timedPeak + 1 ? timedPeak : infinitePeak;
    int holdMs = 0;
    if (int seconds = 0; readInt ("TxtPeakMS", seconds))
    {
        // A timed hold needs a duration, so 0 is raised to 1 second and shown again. The infinite
        // type may keep 0.
        if (seconds < 1 && peakType == timedPeak)
        {
            seconds = 1;
            showText ("TxtPeakMS", "1");
        }
        // Back to the stored unit, so an entry of 3 becomes 3000. Without a readable entry the
        // time stays 0.
        holdMs = seconds * 1000;
    }
    // The last argument is the opposite of the "Averaged" toggle.
    link.setPeakHold (peakType, holdMs, ! isOn ("CkhPeakAvg"));
    bits.setBit (thdBit, isOn ("ChkShowTHD"));

    // Equal ends are refused too. An accepted range is written to the configuration and sent to
    // the RTA plots.
    if (const auto [low, high] = readRange ("TxtDbMin", "TxtDbMax", rtaLimit); low < high)
    {
        storeText (Keys::section, Keys::rtaMin, juce::String (low));
        storeText (Keys::section, Keys::rtaMax, juce::String (high));
        auto command = plotCommand ("AllRTA");
        command.secondaryRange = true;
        command.secondaryMin = (float) low;
        command.secondaryMax = (float) high;
        run (command);
    }
    else
    {
        refuse ("InvalidRTARange", rtaRangeTimer);
    }
    bits.setBit (grayScaleBit, isOn ("ChkGrayScale"));
    {
        // The bits are complete here; one set further down would miss this command.
        CCommandGraphPlot command;
        command.setProperties (bits, view, "AllSpectrum");
        run (command);
    }

    // Sent as a command, with no key written here, in contrast to the RTA range above.
    if (const auto [low, high] = readRange ("TxtSpectroMin", "TxtSpectroMax", rtaLimit); low < high)
    {
        auto command = plotCommand ("AllSpectro");
        command.spectroRange = true;
        command.spectroMin = (float) low;
        command.spectroMax = (float) high;
        run (command);
    }
    else
    {
        refuse ("InvalidSpectroRange", spectroRangeTimer);
    }

    if (auto* sliceEditor = editor ("TxtSliceView"))
    {
        const auto text = sliceEditor->getText().trim();
        // Empty means the default of 4. Other entries are moved to the nearest allowed height with
        // the alert sound: 0 becomes 1, and 35 becomes 20.
        int height = text.isEmpty() ? 4 : text.getIntValue();
        if (height < 1 || height > 20)
        {
            height = juce::jlimit (1, 20, height);
            playAlertSound();
        }
        sliceEditor->setText (juce::String (height), false);
        CCommandGraphPlot command;
        command.setSliceHeight (height, view);
        run (command);
    }

    if (auto* historyEditor = editor ("TxtSliceHistory"))
    {
        const auto text = historyEditor->getText().trim();
        int slices = text.isEmpty() ? 1000 : text.getIntValue();
        // Outside 400..2000 the default is taken instead of the nearest bound, so both 300 and
        // 5000 become 1000.
        if (slices < 400 || slices > 2000)
        {
            slices = 1000;
            playAlertSound();
        }
        historyEditor->setText (juce::String (slices), false);
        auto command = plotCommand ("AllSpectro");
        command.history = true;
        command.historyValue = slices;
        run (command);
    }

    // Y steps of the spectrum plots (plot kind 0); below 1 is corrected.
    const auto stepCommand = [&] (const char* editorName, int fallback, auto fill)
    {
        int value = 0;
        // Without a usable entry nothing is sent, and the step in force stays.
        if (! readStep (editorName, fallback, value))
            return;
        CCommandGraphPlot command;
        command.viewName = view;
        // Selects the plots by kind; no plot name is set.
        command.plotKind = 0;
        fill (command, value);
        run (command);
    };
    stepCommand ("TxtZoom", 3, [] (CCommandGraphPlot& c, int v) { c.dbScale = true; c.dbScaleValue = v; });
    stepCommand ("TxtScroll", 3, [] (CCommandGraphPlot& c, int v) { c.dbScroll = true; c.dbScrollValue = v; });
    stepCommand ("TxtInterval", 12, [] (CCommandGraphPlot& c, int v) { c.dbInterval = true; c.dbIntervalValue = v; });
}

// Both ranges put the focus on their minimum entry; an unknown id gives an empty name.
juce::String COptionsSpectrum::editorOfFocusTimer (int timerId) const
{
    return timerId == rtaRangeTimer ? "TxtDbMin" : timerId == spectroRangeTimer ? "TxtSpectroMin" : juce::String();
}

// Switching calibration moves the level scale by 120 dB, from -100..0 to 20..120 and back. Numbers
// typed before are replaced, but the plots keep their range until the page is applied.
void COptionsSpectrum::buttonClicked (juce::Button* button)
{
    if (button->getName() != "ChkPlotCalibrated")
        return;
    const bool calibrated = button->getToggleState();
    showText ("TxtDbMin", calibrated ? "20" : "-100");
    showText ("TxtDbMax", calibrated ? "120" : "0");
}

// Follows the typing, so the estimate also covers lengths that applying would later correct.
void COptionsSpectrum::textEditorTextChanged (juce::TextEditor& changed)
{
    if (changed.getName() == "TxtSliceHistory")
        updateMemoryEstimate();
}

// The hold time can be edited only while the timed type is selected; the null check covers a
// change before the entry has been created.
void COptionsSpectrum::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo->getName() == "CboPeak" && holdTimeEditor != nullptr)
        holdTimeEditor->setEnabled (combo->getSelectedId() == timedPeak + 1);
}
