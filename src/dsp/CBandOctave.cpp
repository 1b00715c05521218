/*
 * Collects the weighted FFT bins that feed one band, keyed by exact frequency. addEntry asks
 * findEntry whether the frequency is already there, then either adds to that weight or appends,
 * and remembers the index as the hint for the next call. The search relies on ascending entries,
 * and nothing here sorts them, so new frequencies must arrive in rising order.
 */
#include "dsp/CBandOctave.h"

CBandOctave::CBandOctave (double exact, double nominal, double lowerEdge, double upperEdge)
    : exactCentre (exact), nominalCentre (nominal), lower (lowerEdge), upper (upperEdge)
{
}

CBandOctave::CBandOctave (const CBandOctave& other)
    : exactCentre (other.exactCentre), nominalCentre (other.nominalCentre), lower (other.lower), upper (other.upper),
      value (other.value), hint (0), entries (other.entries)
{
}

CBandOctave& CBandOctave::operator= (const CBandOctave& other)
{
    exactCentre = other.exactCentre;
    nominalCentre = other.nominalCentre;
    lower = other.lower;
    upper = other.upper;
    value = other.value;
    entries = other.entries;
    hint = other.hint;
    return *this;
}

void CBandOctave::addEntry (double frequency, double weight, int bin)
{
    // Written as a negated test so that a NaN frequency or weight is rejected too.
    if (! (frequency > 0.0 && weight > 0.0))
        return;
    const int found = findEntry (frequency, hint);
    if (found >= 0)
    {
        // The first bin number stays: weights 0.3 and then 0.2 at one frequency leave one entry of
        // 0.5.
        entries[(size_t) found].weight += weight;
        hint = found;
        return;
    }
    entries.push_back ({ bin, frequency, weight });
    hint = (int) entries.size() - 1;
}

int CBandOctave::findEntry (double frequency, int startHint) const
{
    const int count = (int) entries.size();
    if (frequency < 0.0 || count == 0)
        return -1;
    // Tries the hint, then only the neighbour on the side of the frequency: with the hint at 100
    // Hz, 110 Hz looks one entry up. The match is exact, so callers must compute a frequency the
    // same way each time.
    if (startHint >= 0 && startHint < count)
    {
        const double f = entries[(size_t) startHint].frequency;
        if (f == frequency)
            return startHint;
        const int neighbour = frequency < f ? startHint - 1 : startHint + 1;
        if (neighbour >= 0 && neighbour < count && entries[(size_t) neighbour].frequency == frequency)
            return neighbour;
    }
    int lo = startHint < 2 ? 0 : startHint - 1;
    int hi = count - 1;
    if (lo > hi)
        lo = 0;
    if (frequency < entries[(size_t) lo].frequency || frequency > entries[(size_t) hi].frequency)
        return -1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const double f = entries[(size_t) mid].frequency;
        if (f == frequency)
            return mid;
        if (f < frequency)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}
