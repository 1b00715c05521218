#pragma once

#include "traces/ITrace.h"
#include "dsp/IWeighting.h"

#include <vector>

namespace vantor::test
{
/** A trace that answers whatever arrays it is given: y values for every data kind it holds,
    and one x array (Hz or ms) for all of them. For plots fed exact curves. It keeps each
    curve in single precision too, as given, so that a graph reads the same display values
    from it whether its stamp moved or not. */
class FakeTrace : public ITrace
{
public:
    FakeTrace (const juce::String& traceId, int kindFlag, juce::Colour colour)
    {
        setId (traceId);
        setName (traceId);
        setKind (kindFlag);
        setOrigin (ITrace::copied);
        CColorF c;
        c.setFromColour (colour);
        setColour (c);
    }

    void setData (int kind, std::vector<double> values)
    {
        displayData[kind].assign (values.begin(), values.end());
        data[kind] = std::move (values);
        stamp = newPlotStamp();
    }
    void setXValues (std::vector<float> values)
    {
        xs = std::move (values);
        stamp = newPlotStamp();
    }
    void setRate (float rate) { sampleRate = rate; }
    /** As a live trace's next data set would: what was drawn from the arrays is made again. */
    void markChanged() { stamp = newPlotStamp(); }

    void update() override {}
    juce::uint64 getPlotStamp() override { return stamp; }
    int getNumBins() override { return (int) xs.size(); }
    const double* getPlotData (int kind, int& count, bool) override
    {
        auto found = data.find (kind);
        count = found != data.end() ? (int) found->second.size() : 0;
        return count > 0 ? found->second.data() : nullptr;
    }
    const float* getDisplayData (int kind, int& count, bool) override
    {
        auto found = displayData.find (kind);
        count = found != displayData.end() ? (int) found->second.size() : 0;
        return count > 0 ? found->second.data() : nullptr;
    }
    const float* getArray (int, int& count) override
    {
        count = (int) xs.size();
        return xs.empty() ? nullptr : xs.data();
    }
    bool saveToFile (const juce::String&) override { return false; }
    bool hasData (int kind) override { return data.count (kind) > 0; }
    double getXValue (int, int index) override { return index >= 0 && index < (int) xs.size() ? xs[(size_t) index] : 0.0; }
    double getValue (int kind, int index, bool) override
    {
        auto found = data.find (kind);
        return found != data.end() && index >= 0 && index < (int) found->second.size() ? found->second[(size_t) index] : 0.0;
    }
    int getBitDepth() override { return 24; }
    float getSampleRate() override { return sampleRate; }
    juce::String getFFTLabel() override { return "16k"; }
    int getFFTSize() override { return 16384; }
    void setWeighting (std::unique_ptr<IWeighting>) override {}
    juce::String getWeightingName() override { return {}; }
    std::unique_ptr<ITrace> clone() override { return nullptr; }

private:
    std::map<int, std::vector<double>> data;
    std::map<int, std::vector<float>> displayData;
    std::vector<float> xs;
    float sampleRate = 48000.0f;
    juce::uint64 stamp = newPlotStamp();
};

/** Bin frequencies k x rate / fftSize for k = 0 .. fftSize / 2. */
inline std::vector<float> binFrequencies (int fftSize, float rate = 48000.0f)
{
    std::vector<float> f ((size_t) (fftSize / 2 + 1));
    for (size_t k = 0; k < f.size(); ++k)
        f[k] = (float) k * rate / (float) fftSize;
    return f;
}
}
