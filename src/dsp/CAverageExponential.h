#pragma once

#include "dsp/IAverage.h"
#include "dsp/OptionNames.h"

#include <functional>

/** An exponential average with the time constant of a sound-level meter: "Fast" 0.125 s,
    "Slow" 1 s. The weight follows the real time between frames, read from the clock
    (milliseconds; the framework's high-resolution counter unless a test injects another). */
class CAverageExponential : public IAverage
{
public:
    using Clock = std::function<double()>;

    explicit CAverageExponential (bool fast, Clock clock = {});

    std::unique_ptr<IAverage> clone() const override;
    juce::String getName() const override { return fast ? OptionNames::fast : OptionNames::slow; }
    int getMenuId() const override { return fast ? 16 : 17; }
    void reset() override;
    void addFrame (const double* values, int n, const float* frequencies) override;

private:
    bool fast;
    Clock clock;
    double lastTime = 0.0;
    vantor::kit::AlignedArray<int> counters;
};
