/*
 * Turns blocks of samples into levels, either from each block's own mean square or from an
 * exponential average kept per slot. In the weighted modes measureChannel gathers squares into
 * short steps, and each finished step updates the slot's state; an unfinished one waits for the
 * next block. prepare derives the step length and alpha, and runs when the rate differs from
 * cachedRate, which resetMeter zeroes.
 */
#include "engine/CSoundLevelSPL.h"

#include <algorithm>

CSoundLevelSPL::CSoundLevelSPL() = default;

CSoundLevelSPL::~CSoundLevelSPL()
{
    leaveMeterThread();
}

void CSoundLevelSPL::setTimeWeighting (int weighting)
{
    if (weighting < 0 || weighting > 2)
        return;
    const juce::ScopedLock sl (meterLock);
    timeWeighting = weighting;
    // The reset also zeroes cachedRate, without which alpha would keep the previous weighting's
    // time constant.
    resetMeter();
}

int CSoundLevelSPL::getTimeWeighting() const
{
    const juce::ScopedLock sl (meterLock);
    return timeWeighting;
}

std::unique_ptr<ISoundLevel> CSoundLevelSPL::clone() const
{
    auto copy = std::make_unique<CSoundLevelSPL>();
    copySettingsTo (*copy, true);
    copy->setTimeWeighting (getTimeWeighting());
    return copy;
}

void CSoundLevelSPL::resetMeter()
{
    const juce::ScopedLock sl (meterLock);
    cachedRate = 0.0f;
    std::fill (states.begin(), states.end(), ChannelState());
}

juce::String CSoundLevelSPL::getLabel() const
{
    const juce::ScopedLock sl (meterLock);
    juce::String label ("dB");
    const auto weighting = getFilterName();
    if (weighting.isNotEmpty())
        label << " " << weighting;
    label << " SPL";
    if (timeWeighting == 1)
        label << " Fast";
    else if (timeWeighting == 2)
        label << " Slow";
    return label;
}

void CSoundLevelSPL::slotCountChanged (int slots)
{
    // cachedRate can stay, because the step length and alpha do not depend on the number of slots.
    states.assign ((size_t) slots, ChannelState());
}

void CSoundLevelSPL::prepare (float sampleRate)
{
    cachedRate = sampleRate;
    // Below 1 kHz a millisecond holds no whole sample: a step is then one sample.
    stepLength = std::max (1, (int) (sampleRate / 1000.0f));
    const double tau = timeWeighting == 1 ? 0.125 : 1.0;
    // Uses the step's real duration: 48 samples at 48 kHz last 1 ms, so Fast gives 0.125 / 0.126,
    // about 0.992; at 44.1 kHz a step is 44 samples, slightly under 1 ms.
    alpha = tau / ((double) ((float) stepLength / sampleRate) + tau);
    inverseStep = (double) (1.0f / (float) stepLength);
    // A step begun at another rate cannot be finished at this one.
    for (auto& s : states)
    {
        s.stepSum = 0.0;
        s.stepCount = 0;
    }
}

bool CSoundLevelSPL::measureChannel (int slot, const double* samples, int count, float sampleRate, int,
                                     float& levelDb, bool& clipped)
{
    if (samples == nullptr || count <= 0 || ! (sampleRate > 0.0f) || slot < 0 || slot >= (int) states.size())
        return false;

    clipped = false;
    if (timeWeighting == 0)
    {
        levelDb = powerLevel (blockMeanSquare (samples, count, clipped));
        return true;
    }

    if (sampleRate != cachedRate)
        prepare (sampleRate);

    auto& s = states[(size_t) slot];
    for (int done = 0; done < count;)
    {
        const int take = std::min (stepLength - s.stepCount, count - done);
        addSquares (samples + done, take, s.stepSum, clipped);
        done += take;
        s.stepCount += take;
        if (s.stepCount == stepLength)
        {
            const double meanSquare = s.stepSum * inverseStep;
            // With state preset to the same value, the weighting below leaves it unchanged, so the
            // first step needs no formula of its own.
            if (s.first)
            {
                s.state = meanSquare;
                s.first = false;
            }
            s.state = meanSquare * (1.0 - alpha) + s.state * alpha;
            s.stepSum = 0.0;
            s.stepCount = 0;
        }
    }

    // While first is set no step has finished, so stepCount is above 0 here: 20 samples into a
    // 48-sample step, the sum is divided by 20. Later, an unfinished step does not affect the
    // level until it completes.
    levelDb = powerLevel (s.first ? s.stepSum * (double) (1.0f / (float) s.stepCount) : s.state);
    return true;
}
