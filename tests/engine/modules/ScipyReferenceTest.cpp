/*
 * Compares the module's spectra with reference levels computed outside the program from the same
 * samples. One file supplies the samples and another a table of dB columns, which loadLevels keys
 * by column name. The samples go through the device path in steps of one hop, and a frame is taken
 * after each step, so the module analyses the same overlapping segments as the reference.
 * Instantaneous levels are compared with the single periodograms and averaged ones with the Welch
 * mean.
 */
#include "ModuleTestSupport.h"

#include <cmath>
#include <cstring>
#include <map>

using namespace vantor::test;

// Reference spectra from scipy.signal.periodogram and scipy.signal.welch of the same samples,
// made by tools/fixtures/spectrum_reference.py (see there for the signal and the conventions).
namespace
{
constexpr int frameLength = 4096, hop = 1024, segments = 8;

std::vector<float> loadSamples()
{
    juce::MemoryBlock data;
    // An unreadable file gives an empty vector, which the size check at the start of the test
    // turns into a failure.
    if (! testDataFile (VANTOR_TEST_DATA_DIR, "spectrum_reference_samples.f32").loadFileAsData (data))
        return {};
    std::vector<float> samples (data.getSize() / 4);
    const auto* bytes = static_cast<const uint8_t*> (data.getData());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // The file holds little-endian floats. Reading the bits as an integer first makes this
        // work on any host, and memcpy turns them into a float without an aliasing cast.
        const uint32_t bits = juce::ByteOrder::littleEndianInt (bytes + 4 * i);
        std::memcpy (&samples[i], &bits, 4);
    }
    return samples;
}

/** Column name -> levels in dB of bins 1 .. frameLength/2 - 1 (index 0 is bin 1). */
std::map<juce::String, std::vector<double>> loadLevels()
{
    juce::StringArray lines;
    testDataFile (VANTOR_TEST_DATA_DIR, "spectrum_reference_levels.txt").readLines (lines);
    std::map<juce::String, std::vector<double>> columns;
    juce::StringArray names;
    for (const auto& line : lines)
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", "");
        tokens.removeEmptyStrings();
        if (tokens.isEmpty())
            continue;
        // The header has to come before the rows, since rows are stored under the names found so
        // far. Names start at the third token and end at one that opens a parenthesis.
        if (tokens[0] == "#")
        {
            for (int i = 2; i < tokens.size() && ! tokens[i].startsWith ("("); ++i)
                names.add (tokens[i]);
            continue;
        }
        // The first token of a row belongs to no column, hence the shift by one.
        for (int i = 0; i < names.size(); ++i)
            columns[names[i]].push_back (tokens[i + 1].getDoubleValue());
    }
    return columns;
}

/** The bins where the reference lies above -100 dB differ from it by at most 0.01 dB. */
void expectMatches (const double* levels, const std::vector<double>& reference, const char* what)
{
    ASSERT_NE (levels, nullptr) << what;
    ASSERT_EQ (reference.size(), (size_t) (frameLength / 2 - 1)) << what;
    int compared = 0;
    double worst = 0.0;
    for (int k = 1; k < frameLength / 2; ++k)
    {
        const double expected = reference[(size_t) k - 1];
        // Very low reference levels are left out, since tiny rounding differences become large in
        // dB there.
        if (expected <= -100.0)
            continue;
        ++compared;
        worst = std::max (worst, std::abs (10.0 * std::log10 (levels[k]) - expected));
    }
    // Of the 2047 bins at most 18 may be skipped, so the comparison cannot pass by leaving most of
    // them out.
    EXPECT_GT (compared, frameLength / 2 - 20) << what;
    EXPECT_LE (worst, 0.01) << what;
}
}

class ScipyReference : public SpectrumModuleFixture
{
};

TEST_F (ScipyReference, PeriodogramAndWelchOfTheSameSamples)
{
    const auto samples = loadSamples();
    const auto levels = loadLevels();
    // 4096 + 7 * 1024 = 11264 samples: one full frame and seven hops.
    ASSERT_EQ (samples.size(), (size_t) (frameLength + (segments - 1) * hop));
    ASSERT_EQ (levels.size(), 4u);

    startModule (frameLength);
    module->setAverager (createAverage (2));   // 8 FIFO: the mean of the last eight frames
    feed ({ samples.begin(), samples.begin() + frameLength }, hop);
    auto set = nextFrame();
    expectMatches (set->getLevels (false), levels.at ("hann_first"), "Hann periodogram of the first frame");

    for (int segment = 1; segment < segments; ++segment)
    {
        // Segment 1 delivers samples 4096 to 5119, so its frame covers 1024 to 5119 and shares
        // three quarters with the one before.
        const auto start = samples.begin() + frameLength + (segment - 1) * hop;
        feed ({ start, start + hop }, hop);
        set = nextFrame();
    }
    expectMatches (set->getLevels (false), levels.at ("hann_last"), "Hann periodogram of the last frame");
    expectMatches (set->getLevels (true), levels.at ("hann_welch"), "Welch mean of the eight frames");

    module->setWindowType (0);
    feed ({ samples.begin(), samples.begin() + frameLength }, hop);
    set = nextFrame();
    expectMatches (set->getLevels (false), levels.at ("none_first"), "periodogram of the first frame without window");
}
