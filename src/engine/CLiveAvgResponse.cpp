/*
 * Combines the contributors' newest transfer-function results into two buffers, one fed with
 * averaged and one with instantaneous inputs. For each contributor update loads the buffer's input
 * arrays, addContributor adds them to the sums, and after the last one normalise turns the sums
 * into means in place. The copy methods read those sum arrays, so they give finished values only
 * after update or setResult. The inherited lock guards the buffers and may be taken again by the
 * same thread, as when update calls clear; copyPart relies on its caller holding it.
 */
#include "engine/CLiveAvgResponse.h"

#include "engine/CMathModuleResponse.h"
#include "dsp/ISmoothing.h"
#include "dsp/NumericHelpers.h"

#include <cmath>

bool CLiveAvgResponse::ResultBuffer::resize (int n)
{
    // An unchanged size keeps the contents, so a caller that needs empty sums has to clear them
    // itself.
    if (n == binCount && contributors)
        return true;
    release();
    bool ok = n >= 1 && contributors.reset (n) && frequencies.reset (n);
    for (auto& array : arrays)
        ok = ok && array.reset (n);
    if (! ok)
    {
        release();
        return false;
    }
    // The size has to be set before clear, which zeroes binCount elements; with the 0 left by
    // release it would zero nothing.
    binCount = n;
    clear();
    vantor::kit::zero (frequencies.get(), n);
    return true;
}

void CLiveAvgResponse::ResultBuffer::clear()
{
    for (auto& array : arrays)
        if (array)
            vantor::kit::zero (array.get(), binCount);
    if (contributors)
        std::fill (contributors.get(), contributors.get() + binCount, 0);
}

void CLiveAvgResponse::ResultBuffer::release()
{
    for (auto& array : arrays)
        array.release();
    contributors.release();
    frequencies.release();
    binCount = 0;
}

// The current contributor's inputs (magnitude, re, im, coherence) go into the sums at the
// used bins; `used` holds the contributor's mask.
void CLiveAvgResponse::ResultBuffer::addContributor (const bool* usedBins, bool weighted)
{
    // Bin 0 is left out here and in normalise, so an update leaves its sums at 0.
    for (int k = 1; k < binCount; ++k)
    {
        // A bin without reference energy carries the marker, not a value.
        if (! usedBins[k] || arrays[magnitude][k] == noValueMarker || arrays[re][k] == noValueMarker)
            continue;
        contributors[k] += 1;
        const double c = arrays[coherence][k];
        // With weighting, magnitudes of -6 dB at coherence 1 and -12 dB at coherence 0.5 get the
        // weights 1 and 0.125, so the mean is (-6 - 1.5) / 1.125 = -6.67 dB instead of -9 dB.
        const double w = weighted ? c * c * c : 1.0;
        arrays[weightSum][k] += w;
        arrays[magnitudeSum][k] += w * arrays[magnitude][k];
        // A zero H adds nothing to either sum, yet its weight is already counted above, so it
        // still pulls the mean H towards 0.
        if (arrays[re][k] * arrays[re][k] + arrays[im][k] * arrays[im][k] != 0.0)
        {
            arrays[reSum][k] += w * arrays[re][k];
            arrays[imSum][k] += w * arrays[im][k];
        }
        arrays[coherenceSum][k] += w * c;
    }
}

void CLiveAvgResponse::ResultBuffer::normalise()
{
    for (int k = 1; k < binCount; ++k)
    {
        // No weight means nothing was added, and dividing would turn the zeros into NaN. The
        // weight sum itself stays as it is, so a second call would divide again: this runs once
        // per update.
        const double w = arrays[weightSum][k];
        if (w == 0.0)
            continue;
        for (int sum : { magnitudeSum, reSum, imSum, coherenceSum })
            arrays[sum][k] /= w;
    }
}

CLiveAvgResponse::CLiveAvgResponse (const juce::String& averageName) : ILiveAvg (averageName)
{
}

std::unique_ptr<ILiveAvg> CLiveAvgResponse::clone() const
{
    auto copy = std::make_unique<CLiveAvgResponse> (name);
    const juce::ScopedLock sl (lock);
    copy->contributors = contributors;
    copy->fftSize = fftSize;
    copy->bitDepth = bitDepth;
    copy->sampleRate = sampleRate;
    copy->active = active;
    copy->coherenceWeighted = coherenceWeighted;
    copy->averagedAvailable = averagedAvailable;
    // Both buffers share one size, because resize changes them together. If the copy's allocation
    // fails, it is returned with the settings but without bins.
    const int n = buffers[0].binCount;
    if (n > 0 && copy->resize (n))
        for (int b = 0; b < 2; ++b)
        {
            for (int a = 0; a < ResultBuffer::arrayCount; ++a)
                vantor::kit::copy (buffers[b].arrays[a].get(), copy->buffers[b].arrays[a].get(), n);
            std::copy (buffers[b].contributors.get(), buffers[b].contributors.get() + n, copy->buffers[b].contributors.get());
            std::copy (buffers[b].frequencies.get(), buffers[b].frequencies.get() + n, copy->buffers[b].frequencies.get());
        }
    return copy;
}

bool CLiveAvgResponse::resize (int n)
{
    // Both buffers and the mask are allocated together or all freed, so no half-sized state is
    // left after a failure.
    if (! buffers[0].resize (n) || ! buffers[1].resize (n) || (used.getSize() != n && ! used.reset (n)))
    {
        freeResults();
        return false;
    }
    return true;
}

void CLiveAvgResponse::freeResults()
{
    buffers[0].release();
    buffers[1].release();
    used.release();
}

void CLiveAvgResponse::clear()
{
    const juce::ScopedLock sl (lock);
    buffers[0].clear();
    buffers[1].clear();
}

bool CLiveAvgResponse::isActive()
{
    const juce::ScopedLock sl (lock);
    return active;
}

void CLiveAvgResponse::setActive (bool shouldBeActive)
{
    const juce::ScopedLock sl (lock);
    active = shouldBeActive;
    if (! active)
        freeResults();
}

int CLiveAvgResponse::getBinCount()
{
    const juce::ScopedLock sl (lock);
    return buffers[0].binCount;
}

void CLiveAvgResponse::setCoherenceWeighted (bool weighted)
{
    const juce::ScopedLock sl (lock);
    coherenceWeighted = weighted;
}

bool CLiveAvgResponse::isAveragedAvailable()
{
    const juce::ScopedLock sl (lock);
    return averagedAvailable;
}

bool CLiveAvgResponse::update()
{
    const juce::ScopedLock sl (lock);
    if (! active)
    {
        freeResults();
        return false;
    }
    clear();
    averagedAvailable = false;
    bool lastCopied = false;
    bool any = false;
    for (auto* c : countedContributors (1))
    {
        auto set = newestSet<CMathModuleResponse, CDataSetResponse> (*c);
        if (set == nullptr)
            continue;
        const int n = set->getBinCount();
        // A new bin count also empties both buffers, so what earlier contributors added is
        // dropped: after two sets of 1025 bins, one of 2049 leaves only its own values.
        if (n != buffers[0].binCount && ! resize (n))
            return false;
        const bool av = set->getMagnitude (true, false) != nullptr;
        averagedAvailable = averagedAvailable || av;

        lastCopied = true;
        for (int b = 0; b < 2; ++b)
        {
            auto& buffer = buffers[b];
            // A contributor without averaged results puts its instantaneous ones into the averaged
            // buffer too, so it still counts there.
            const bool averagedInputs = b == 0 && av;
            if (set->getFrequencies() != nullptr)
                std::copy (set->getFrequencies(), set->getFrequencies() + n, buffer.frequencies.get());
            const double* magnitude = set->getMagnitude (averagedInputs, false);
            lastCopied = lastCopied && magnitude != nullptr
                         && set->copyRealPart (buffer.arrays[ResultBuffer::re].get(), n, averagedInputs)
                         && set->copyImagPart (buffer.arrays[ResultBuffer::im].get(), n, averagedInputs)
                         && (b == 1 || set->copyCoherence (buffer.arrays[ResultBuffer::coherence].get(), n));
            if (! lastCopied)
                break;
            vantor::kit::copy (magnitude, buffer.arrays[ResultBuffer::magnitude].get(), n);
            // No coherence is read for the instantaneous buffer. With 1 the cubed weight is also
            // 1, so its mean is the same with weighting on or off.
            if (b == 1)
                vantor::kit::set (1.0, buffer.arrays[ResultBuffer::coherence].get(), n);
            for (int k = 0; k < n; ++k)
                used[k] = b == 1 || set->getBinMask (k, averagedInputs);
            buffer.addContributor (used.get(), coherenceWeighted);
        }
        any = any || lastCopied;
    }
    // When no contributor has a set, the results are freed, so the copy methods fail instead of
    // handing out zeros.
    if (! lastCopied)
    {
        freeResults();
        return false;
    }
    buffers[0].normalise();
    buffers[1].normalise();
    return any;
}

bool CLiveAvgResponse::setResult (bool instantaneous, const double* magnitude, const double* re, const double* im,
                                  const double* coherence, const bool* hasData, int n)
{
    const juce::ScopedLock sl (lock);
    auto& buffer = buffers[instantaneous ? 1 : 0];
    if (magnitude == nullptr || re == nullptr || im == nullptr || hasData == nullptr || n < 1
        || ! buffer.contributors || n != buffer.binCount)
        return false;
    // The combined values live in the sum arrays once normalised; the copies read them there.
    vantor::kit::copy (magnitude, buffer.arrays[ResultBuffer::magnitudeSum].get(), n);
    vantor::kit::copy (re, buffer.arrays[ResultBuffer::reSum].get(), n);
    vantor::kit::copy (im, buffer.arrays[ResultBuffer::imSum].get(), n);
    if (coherence != nullptr)
        vantor::kit::copy (coherence, buffer.arrays[ResultBuffer::coherenceSum].get(), n);
    else
        vantor::kit::zero (buffer.arrays[ResultBuffer::coherenceSum].get(), n);
    // The counts become plain flags for hasDataAt. Weight sums and input arrays keep their old
    // content, so normalise must not follow.
    for (int k = 0; k < n; ++k)
        buffer.contributors[k] = k >= 1 && hasData[k] ? 1 : 0;
    if (! instantaneous)
        averagedAvailable = coherence != nullptr;
    return true;
}

bool CLiveAvgResponse::hasDataAt (int bin, bool instantaneous)
{
    const juce::ScopedLock sl (lock);
    const auto& buffer = buffers[instantaneous ? 1 : 0];
    return buffer.contributors && bin >= 1 && bin < buffer.binCount && buffer.contributors[bin] > 0;
}

bool CLiveAvgResponse::copyPart (int part, double* out, int n, bool instantaneous)
{
    // The size must match exactly, so a caller whose bin count is out of date gets false and an
    // untouched array.
    if (out == nullptr || n < 1 || ! buffers[0].contributors || ! buffers[1].contributors || n != buffers[0].binCount)
        return false;
    vantor::kit::copy (buffers[instantaneous ? 1 : 0].arrays[part].get(), out, n);
    return true;
}

bool CLiveAvgResponse::copyMagnitude (double* out, int n, bool instantaneous, ISmoothing* smoothing)
{
    const juce::ScopedLock sl (lock);
    if (! copyPart (ResultBuffer::magnitudeSum, out, n, instantaneous))
        return false;
    return smoothing == nullptr || smoothing->smooth (out, n);
}

bool CLiveAvgResponse::copyPhase (double* out, int n, bool instantaneous, ISmoothing* smoothing)
{
    const juce::ScopedLock sl (lock);
    vantor::kit::AlignedArray<double> im (n);
    if (! im || ! copyPart (ResultBuffer::reSum, out, n, instantaneous) || ! copyPart (ResultBuffer::imSum, im.get(), n, instantaneous))
        return false;
    // The parts are smoothed rather than the angle, which jumps at 180 degrees: neighbours at 179
    // and -179 would average to 0, while their real and imaginary parts average to a phase of 180.
    if (smoothing != nullptr && (! smoothing->smooth (out, n) || ! smoothing->smooth (im.get(), n)))
        return false;
    // The output array holds the real part until each bin is overwritten. Bins with both parts 0
    // come out as 0 degrees.
    for (int k = 0; k < n; ++k)
        out[k] = std::atan2 (im[k], out[k]) * 57.29577951308232;
    return true;
}

bool CLiveAvgResponse::copyCoherence (double* out, int n, bool instantaneous)
{
    const juce::ScopedLock sl (lock);
    return copyPart (ResultBuffer::coherenceSum, out, n, instantaneous);
}

bool CLiveAvgResponse::copyRealPart (double* out, int n, bool instantaneous)
{
    const juce::ScopedLock sl (lock);
    return copyPart (ResultBuffer::reSum, out, n, instantaneous);
}

bool CLiveAvgResponse::copyImagPart (double* out, int n, bool instantaneous)
{
    const juce::ScopedLock sl (lock);
    return copyPart (ResultBuffer::imSum, out, n, instantaneous);
}

const float* CLiveAvgResponse::getFrequencies()
{
    const juce::ScopedLock sl (lock);
    // The pointer outlives the lock but not the array: a change of size or freeResults ends it,
    // which copyFrequencies avoids.
    return buffers[0].frequencies.get();
}

bool CLiveAvgResponse::copyFrequencies (float* out, int n)
{
    const juce::ScopedLock sl (lock);
    const auto& buffer = buffers[0];
    if (out == nullptr || n < 1 || n != buffer.binCount || ! buffer.frequencies)
        return false;
    std::copy (buffer.frequencies.get(), buffer.frequencies.get() + n, out);
    return true;
}

void CLiveAvgResponse::setFrequencies (const float* values, int n)
{
    const juce::ScopedLock sl (lock);
    // This also creates the storage that setResult needs, active or not. A changed n zeroes both
    // results; the same n keeps them and replaces only the frequencies.
    if (values != nullptr && n >= 1 && resize (n))
        for (auto& buffer : buffers)
            std::copy (values, values + n, buffer.frequencies.get());
}
