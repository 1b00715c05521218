// The figures of a loaded impulse as a user reads them in the running program at its default
// settings: "File" > "Load Impulse Response..." of a room whose decay is known in closed form,
// "All Bands", "Save", and the report's numbers against that closed form.

#include "ImpulseReport.h"
#include "ImpulseTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
using namespace vantor::test;

const juce::File artefacts { juce::File (VANTOR_ARTEFACT_DIR) };
const juce::Point<int> allBandsButton { 738, 490 };
constexpr double rate = 48000.0;

/** The room of decayingTone2k as a 24-bit mono WAV of 65536 samples. */
bool writeIdealDecay (const juce::File& file, double reverberationTime)
{
    const auto x = decayingTone2k (reverberationTime, 65536, 4800, rate);
    juce::AudioBuffer<float> samples (1, (int) x.size());
    for (int i = 0; i < (int) x.size(); ++i)
        samples.setSample (0, i, (float) x[(size_t) i]);
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

/** The figure of the report's line "<name>\t<value>". */
double figure (const juce::String& report, const juce::String& name)
{
    return report.fromFirstOccurrenceOf ("\r\n" + name + "\t", false, false).getDoubleValue();
}
}

TEST (Application, AlconsOfALoadedIdealDecayTakesTheDefaultDirectWindowOfTenMilliseconds)
{
    ScopedFreshHome home;
    ASSERT_TRUE (prepareLoopbackPair (home));   // "AlCons" is not stored: the default holds
    const auto impulse = home.getHome().getChildFile ("ideal.wav");
    ASSERT_TRUE (writeIdealDecay (impulse, 0.5));

    RunningApp app;
    ASSERT_TRUE (app.started());
    const auto window = waitForMainWindow();
    ASSERT_TRUE (window.isNotEmpty());
    ASSERT_TRUE (waitFor ([&] { return windowGeometry (window).getWidth() == 900; }, 10000));
    juce::Thread::sleep (1000);
    const auto live = screenshotOfWindow (window, artefacts, "figuresLive");
    ASSERT_TRUE (waitFor ([&] {
        keysToWindow (window, "i");
        return waitFor ([&] { const auto shot = screenshotOfWindow (window, artefacts, "figuresView");
                              return shot.isValid() && changedPixels (live, shot, { 11, 83, 160, 400 }) > 5000; }, 3000);
    }, 40000)) << "i showed no impulse view";

    ASSERT_TRUE (fileMenuItem (window, 119, "Load Impulse").isNotEmpty()) << "no chooser";
    ASSERT_TRUE (answerChooser ("Load Impulse", impulse.getFullPathName(), [] { return findWindowTitled ("Load Impulse").isEmpty(); }));
    juce::Thread::sleep (1500);
    const auto allBands = clickUntilWindow (window, allBandsButton, "All Bands");
    ASSERT_TRUE (allBands.isNotEmpty()) << "\"All Bands\" did not open";
    settledScreenshotOfWindow (allBands, artefacts, "figuresAllBands");
    const auto report = saveReport (allBands, home.getHome(), "figures");
    ASSERT_TRUE (report.existsAsFile()) << "no report";
    const auto text = report.loadFileAsString();

    // The options say "AlCons Split Time (ms): 10"; with 0 ms the figures would be 5.65 / 4.59.
    const auto [s, l] = closedFormAlcons (0.5, 0.010);
    std::printf ("%%Alcons (S) %.4f (closed form %.4f), %%Alcons (L) %.4f (closed form %.4f)\n",
                 figure (text, "%Alcons (S)"), s, figure (text, "%Alcons (L)"), l);
    EXPECT_NEAR (figure (text, "%Alcons (S)"), s, 0.01);
    EXPECT_NEAR (figure (text, "%Alcons (L)"), l, 0.01);

    app.requestQuit();
    EXPECT_EQ (app.waitForExit (20000), 0);
}
