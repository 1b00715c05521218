// The full band analysis of a 2^17-sample impulse (2.7 s at 48 kHz): the broadband decay
// metrics, every octave and third-octave band from 125 Hz filtered and analysed, and the speech
// transmission index; and each part alone. "realtime_x" is impulse time per second of run time.

#include "engine/CDecayAnalysis.h"
#include "engine/CImpulseBandFilters.h"
#include "engine/CSpeechTransmissionIndex.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int length = 1 << 17;
constexpr float rate = 48000.0f;

// A room's impulse: noise under a decay of 1 s, into a floor 80 dB down (a fixed sequence).
std::vector<double> roomImpulse()
{
    std::vector<double> x ((size_t) length);
    std::uint32_t state = 1u;
    for (int i = 0; i < length; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const double noise = (double) state / 2147483648.0 - 1.0;
        x[(size_t) i] = noise * (std::exp (-6.907755 * i / rate) + 1e-4);
    }
    return x;
}

void analyseAllBands (CImpulseBandFilters& filters, const std::vector<double>& impulse)
{
    const CDecayAnalysis analysis (rate);
    CImpulseAnalysisDataSet broadband ("Broadband");
    std::copy (impulse.begin(), impulse.end(), broadband.ensureImpulse (length));
    analysis.analyseDecay (broadband);
    for (int i = 0; i < filters.size(); ++i)
    {
        const auto& band = filters.getBand (i);
        if (band.band.nominalCentre < 125.0)
            continue;
        CImpulseAnalysisDataSet set;
        if (filters.fillDataSet ((float) band.band.nominalCentre, band.filter->getTag(), impulse.data(), length, rate, set))
            analysis.analyseDecay (set);
        benchmark::DoNotOptimize (set.rt60);
    }
}

// Argument: 1 the decay metrics of the broadband impulse and every band, 2 the speech
// transmission index, 3 both (the full band analysis).
void bandAnalysis (benchmark::State& state)
{
    const int parts = (int) state.range (0);
    const auto impulse = roomImpulse();
    CImpulseBandFilters filters;
    CSpeechTransmissionIndex sti;
    for (auto _ : state)
    {
        if ((parts & 1) != 0)
            analyseAllBands (filters, impulse);
        if ((parts & 2) != 0)
            benchmark::DoNotOptimize (sti.computeStiBands (impulse.data(), length, rate, filters));
    }
    state.SetLabel (parts == 1 ? "decay metrics" : (parts == 2 ? "STI and STIPA" : "full band analysis"));
    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * length / rate, benchmark::Counter::kIsRate);
}
}

BENCHMARK (bandAnalysis)->Arg (1)->Arg (2)->Arg (3)->ArgName ("parts")->Unit (benchmark::kMillisecond);
