/*
 * Checks the data sets that carry a spectrum or a response from the code that fills them to the
 * code that reads them. An array comes into being, zeroed, when its buffer is first requested;
 * before that the getters return null and the copies refuse. Readers ask for derived forms such as
 * decibels, phase or weighted magnitude, and these must leave the stored values as they were. The
 * tests fill small arrays with values whose results can be worked out by hand.
 */
#include "TestSupport.h"

#include "engine/CDataSetResponse.h"
#include "engine/CDataSetSpectrum.h"
#include "dsp/CWeighting.h"
#include "dsp/ISmoothing.h"

#include <cmath>
#include <thread>
#include <vector>

namespace
{
/** Adds 1 to every value: shows where a smoothing was applied. */
class AddOneSmoothing : public ISmoothing
{
public:
    bool smooth (double* values, int count) override
    {
        ++calls;
        for (int i = 0; i < count; ++i)
            values[i] += 1.0;
        return true;
    }
    // The copy starts with its own count of 0. A test that reads calls thus sees only the calls
    // made on the very object it passed in.
    std::unique_ptr<ISmoothing> clone() const override { return std::make_unique<AddOneSmoothing>(); }
    int getFraction() const override { return 0; }
    void setFraction (int) override {}
    void prepareForFrequencies (const float*, int) override {}
    int getMenuId() const override { return 1; }
    juce::String getName() const override { return "None"; }

    // Counts the arrays smoothed, one per call to smooth, whatever their length.
    int calls = 0;
};

// A null array becomes an empty vector, so a missing array fails the size check that follows
// instead of being read.
std::vector<double> copied (const double* values, int n)
{
    return values != nullptr ? std::vector<double> (values, values + n) : std::vector<double>();
}
}

TEST (DataSet, RecordsWhoTheyBelongToWithAZeroedAxis)
{
    CDataSetSpectrum spectrum ("Mic 1", 3, 9);
    EXPECT_EQ (spectrum.getBinCount(), 9);
    // A spectrum is built from a measurement channel alone, so its reference fields keep the
    // values for none: channel -1 and an empty name.
    EXPECT_EQ (spectrum.referenceChannel, -1);
    EXPECT_EQ (spectrum.referenceName, "");
    EXPECT_EQ (spectrum.measurementChannel, 3);
    EXPECT_EQ (spectrum.measurementName, "Mic 1");
    EXPECT_EQ (spectrum.averagingName, "None");
    ASSERT_NE (spectrum.getFrequencies(), nullptr);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ (spectrum.getFrequencies()[k], 0.0f);

    CDataSetResponse response ("Ref", 0, "Mic", 1, 5);
    EXPECT_EQ (response.referenceName, "Ref");
    EXPECT_EQ (response.referenceChannel, 0);
    EXPECT_EQ (response.magnitudeFloor, -500.0f);

    // A negative bin count is taken as 0, and with no bins there is no frequency array either.
    CDataSetSpectrum empty ("X", 0, -4);
    EXPECT_EQ (empty.getBinCount(), 0);
    EXPECT_EQ (empty.getFrequencies(), nullptr);
}

TEST (DataSetSpectrum, LevelsInDecibelsAreMadeFromTheLevelsOnRequest)
{
    CDataSetSpectrum set ("Mic", 0, 4);
    EXPECT_EQ (set.getLevelsDb (false), nullptr) << "no level array yet";
    EXPECT_EQ (set.getLevels (true), nullptr);

    double* levels = set.getLevelBuffer (false);
    ASSERT_NE (levels, nullptr);
    EXPECT_EQ (copied (levels, 4), std::vector<double> (4, 0.0)) << "allocated zeroed";
    // The levels are powers, so decibels are 10 * log10: 0.5 gives -3.01 and 1e-6 gives -60. The
    // zero covers the case where the logarithm would be minus infinity.
    const double powers[] = { 0.0, 1.0, 0.5, 1e-6 };
    std::copy (powers, powers + 4, levels);

    const auto db = copied (set.getLevelsDb (false), 4);
    ASSERT_EQ (db.size(), 4u);
    EXPECT_NEAR (db[0], -138.4738, 1e-4) << "a zero power becomes the 24-bit floor";
    EXPECT_NEAR (db[1], 0.0, 1e-12);
    EXPECT_NEAR (db[2], -3.0103, 1e-4);
    EXPECT_NEAR (db[3], -60.0, 1e-9);
    EXPECT_EQ (set.getLevelsDb (true), nullptr);

    // Bin 1 was 1.0, or 0 dB, when the decibels were first made. Requesting the buffer again and
    // writing 0.01 has to lead to a fresh conversion, 10 * log10 (0.01) = -20, and not to the
    // earlier result.
    set.getLevelBuffer (false)[1] = 0.01;   // refilled: the twin follows
    EXPECT_NEAR (set.getLevelsDb (false)[1], -20.0, 1e-9);
    EXPECT_EQ (set.getLevels (false)[1], 0.01) << "the levels themselves stay powers";
}

// Several readers (a trace, a live average) may convert the same published set at once.
TEST (DataSetSpectrum, ReadersMayConvertTheSameSetAtOnce)
{
    CDataSetSpectrum set ("Mic", 0, 4096);
    double* levels = set.getLevelBuffer (true);
    for (int k = 0; k < 4096; ++k)
        levels[k] = 1.0 / (k + 1);

    // All four results exist before the first thread starts. Each thread keeps a reference to its
    // own element, which would dangle if the vector grew later.
    std::vector<std::vector<double>> seen (4);
    std::vector<std::thread> readers;
    for (auto& result : seen)
        readers.emplace_back ([&set, &result] { result = copied (set.getLevelsDb (true), 4096); });
    for (auto& reader : readers)
        reader.join();
    for (const auto& result : seen)
    {
        ASSERT_EQ (result.size(), 4096u);
        // Bin 9 holds 1 / 10, which is -10 dB. No reader may see the decibel array before this bin
        // has been converted.
        EXPECT_NEAR (result[9], -10.0, 1e-9);
    }
}

TEST (DataSetResponse, MasksReadOneUntilWritten)
{
    CDataSetResponse set ("Ref", 0, "Mic", 1, 6);
    for (bool averaged : { false, true })
        for (int bin = -1; bin <= 6; ++bin)
            EXPECT_TRUE (set.getBinMask (bin, averaged)) << bin;

    set.setBinMask (2, false, false);
    set.setBinMask (9, false, false);   // outside: ignored
    for (int bin = 0; bin < 6; ++bin)
        EXPECT_EQ (set.getBinMask (bin, false), bin != 2) << bin;
    EXPECT_TRUE (set.getBinMask (2, true)) << "the averaged mask is separate";
    EXPECT_TRUE (set.getBinMask (9, false));
}

TEST (DataSetResponse, CopiesRefuseMissingArraysAndTooManyValues)
{
    CDataSetResponse set ("Ref", 0, "Mic", 1, 4);
    // Filling with 7.0, a value no array here holds, makes any write to the output visible.
    std::vector<double> out (8, 7.0);
    EXPECT_FALSE (set.copyRealPart (out.data(), 4, false)) << "never filled";
    EXPECT_FALSE (set.copyCoherence (out.data(), 4));
    EXPECT_FALSE (set.copyMagnitude (out.data(), 4, true, false, nullptr, nullptr));
    // copyPhase returns the number of values written, so its refusal is 0 and not false.
    EXPECT_EQ (set.copyPhase (out.data(), 4, false, false, nullptr), 0);

    double* re = set.getRealBuffer (false, false);
    double* coherence = set.getCoherenceBuffer();
    ASSERT_NE (re, nullptr);
    ASSERT_NE (coherence, nullptr);
    for (int k = 0; k < 4; ++k)
        re[k] = coherence[k] = 0.25 * k;

    EXPECT_FALSE (set.copyRealPart (out.data(), 5, false));
    EXPECT_FALSE (set.copyRealPart (out.data(), 0, false));
    EXPECT_EQ (out, std::vector<double> (8, 7.0)) << "refusals leave the output alone";
    // Fewer values than bins are allowed: three are copied and out[3] keeps its 7.0. Only a count
    // of 0 or one above the four bins is refused.
    ASSERT_TRUE (set.copyRealPart (out.data(), 3, false));
    EXPECT_EQ (copied (out.data(), 4), (std::vector<double> { 0.0, 0.25, 0.5, 7.0 }));
    ASSERT_TRUE (set.copyCoherence (out.data(), 4));
    EXPECT_EQ (out[3], 0.75);
    EXPECT_FALSE (set.copyRealPart (out.data(), 4, true)) << "the averaged part was never filled";
}

TEST (DataSetResponse, PhaseIsInDegreesAndSmoothedPerPart)
{
    CDataSetResponse set ("Ref", 0, "Mic", 1, 4);
    double* re = set.getRealBuffer (true, false);
    double* im = set.getImagBuffer (true, false);
    // The four points lie on the axes of the complex plane, as real and imaginary part, so their
    // angles are 0, 90, 180 and -90 degrees.
    const double parts[4][2] = { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
    for (int k = 0; k < 4; ++k)
    {
        re[k] = parts[k][0];
        im[k] = parts[k][1];
    }
    std::vector<double> phase (4);
    ASSERT_EQ (set.copyPhase (phase.data(), 4, true, false, nullptr), 4);
    const double expected[] = { 0.0, 90.0, 180.0, -90.0 };
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (phase[(size_t) k], expected[k], 1e-9) << k;

    // Each part is smoothed on its own copy before the phase is taken.
    AddOneSmoothing addOne;
    ASSERT_EQ (set.copyPhase (phase.data(), 4, true, false, &addOne), 4);
    // Adding 1 to each part turns the points into (2, 1), (1, 2), (0, 1) and (1, 0), whose angles
    // are 26.57, 63.43, 90 and 0 degrees. Smoothing the finished phase instead would give 1, 91,
    // 181 and -89.
    const double smoothed[] = { 26.56505117707799, 63.43494882292201, 90.0, 0.0 };
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (phase[(size_t) k], smoothed[k], 1e-9) << k;
    // One call for the real part and one for the imaginary part.
    EXPECT_EQ (addOne.calls, 2);
    EXPECT_EQ (re[2], -1.0) << "the set's own parts stay as they are";
    EXPECT_EQ (im[1], 1.0);
}

TEST (DataSetResponse, MagnitudeCopiesTakeTheCallersWeighting)
{
    CDataSetResponse set ("Ref", 0, "Mic", 1, 5);
    double* magnitude = set.getMagnitudeBuffer (false, true);
    for (int k = 0; k < 5; ++k)
        magnitude[k] = -10.0;
    const float axis[] = { 0, 100, 200, 300, 400 };
    const float points[] = { 50, 150, 250, 350, 450 };
    // The curve is 3 dB at each of its points, so any bin between them gets +3 whatever the
    // interpolation, and -10 becomes -7. The points lie between the bins, so the values do have to
    // be interpolated.
    const double curve[] = { 3, 3, 3, 3, 3 };
    CWeighting weighting;
    ASSERT_TRUE (weighting.setCurve ("Plus 3", points, curve, 5));
    // The weighting is prepared for the set's frequency axis, one value per bin, before it is
    // handed to copyMagnitude.
    ASSERT_TRUE (weighting.prepareForFrequencies (axis, 5));

    std::vector<double> out (5);
    ASSERT_TRUE (set.copyMagnitude (out.data(), 5, false, true, &weighting, nullptr));
    EXPECT_EQ (out[0], -10.0) << "the DC bin is never weighted";
    EXPECT_NEAR (out[2], -7.0, 1e-12);
    EXPECT_EQ (magnitude[2], -10.0);
    EXPECT_EQ (set.getMagnitude (false, false), nullptr) << "only the windowed magnitude exists";
}

TEST (DataSetResponse, ImpulseArraysFollowTheImpulseLength)
{
    CDataSetResponse set ("Ref", 0, "Mic", 1, 4);
    EXPECT_EQ (set.getImpulseBuffer (false), nullptr) << "length 0";
    // A negative length is taken as 0.
    set.setImpulseLength (-3);
    EXPECT_EQ (set.getImpulseLength(), 0);

    set.sampleRate = 48000.0f;
    set.setImpulseLength (6);
    double* impulse = set.getImpulseBuffer (false);
    ASSERT_NE (impulse, nullptr);
    impulse[5] = 0.5;
    std::vector<double> out (6);
    ASSERT_TRUE (set.copyImpulse (out.data(), 6));
    EXPECT_EQ (out[5], 0.5);
    EXPECT_FALSE (set.copyImpulse (out.data(), 7));
    EXPECT_FALSE (set.copyImpulseAux (out.data(), 6)) << "the auxiliary array was never filled";

    std::vector<float> times (6);
    ASSERT_TRUE (set.copyTimeAxis (times.data(), 6));
    // The time axis is in milliseconds: index 3 at 48000 samples per second is 3 * 1000 / 48000 =
    // 0.0625.
    EXPECT_FLOAT_EQ (times[3], 3 * 1000.0f / 48000.0f);

    // Pointers obtained earlier, such as impulse, are no longer valid after this call and the
    // buffer has to be requested again. The new array is zeroed, so the 0.5 written at index 5 is
    // gone.
    set.setImpulseLength (8);   // a change frees the impulse arrays
    EXPECT_FALSE (set.copyImpulse (out.data(), 6));
    ASSERT_NE (set.getImpulseBuffer (false), nullptr);
    EXPECT_EQ (set.getImpulseBuffer (false)[5], 0.0);

    set.sampleRate = 0.0f;
    EXPECT_FALSE (set.copyTimeAxis (times.data(), 6)) << "no time axis without a rate";
}

TEST (DataSet, CopyArrayTakesExactlyTheBinCountAndAnUnnamedSetHasNoAveraging)
{
    CDataSetSpectrum set ("Mic", 0, 4);
    const float values[] = { 0.0f, 10.0f, 20.0f, 30.0f };
    // Takes a fresh copy of the axis at each call, so every check sees the state after the
    // copyArray just before it.
    const auto frequencies = [&set] { return std::vector<float> (set.getFrequencies(), set.getFrequencies() + 4); };
    const std::vector<float> zeros (4, 0.0f);

    // The count has to equal the four bins exactly. A shorter array is refused as a whole, which
    // avoids an axis that is part new and part old.
    set.copyArray (values, 3);
    EXPECT_EQ (frequencies(), zeros) << "one short";
    set.copyArray (nullptr, 4);
    EXPECT_EQ (frequencies(), zeros);
    set.copyArray (values, 0);
    EXPECT_EQ (frequencies(), zeros);
    set.copyArray (values, 4);
    EXPECT_EQ (frequencies(), std::vector<float> (values, values + 4));

    EXPECT_EQ (set.getAveragingName(), "None");
}
