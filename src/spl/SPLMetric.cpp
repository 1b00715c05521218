/*
 * Maps metric ids to names and back, and tells from an id whether and over how many minutes it is
 * a Leq. The ids are single bits, so the name search walks them by doubling. A "T" in a name holds
 * the place of the minutes: getName fills it in and matchesName ignores it.
 */
#include "spl/SPLMetric.h"

namespace
{
const char* nameOf (int id)
{
    switch (id)
    {
        case SPLMetricId::fsPeak: return "FS Peak";
        case SPLMetricId::peakC: return "Peak C";
        case SPLMetricId::splFast: return "SPL Fast";
        case SPLMetricId::splAFast: return "SPL A Fast";
        case SPLMetricId::splCFast: return "SPL C Fast";
        case SPLMetricId::splSlow: return "SPL Slow";
        case SPLMetricId::splASlow: return "SPL A Slow";
        case SPLMetricId::splCSlow: return "SPL C Slow";
        case SPLMetricId::leq1: return "Leq 1";
        case SPLMetricId::laeq1: return "LAeq 1";
        case SPLMetricId::lceq1: return "LCeq 1";
        case SPLMetricId::leqT: return "Leq T";
        case SPLMetricId::laeqT: return "LAeq T";
        case SPLMetricId::lceqT: return "LCeq T";
        default: return "Unknown";
    }
}

bool matchesName (const juce::String& text, const juce::String& name)
{
    if (text == name)
        return true;
    const int t = name.indexOfChar ('T');
    if (t >= 0)
    {
        // "LAeq T": the minutes stand where the "T" is.
        const auto prefix = name.substring (0, t);
        // Only the part before the "T" is compared: "LAeq 15" starts with "LAeq ", so it matches
        // "LAeq T".
        return prefix.isNotEmpty() && text.startsWith (prefix);
    }
    // "LAeq 1" must not take "LAeq 10": the whole name is a prefix only before a non-digit.
    return text.startsWith (name) && ! juce::CharacterFunctions::isDigit (text[name.length()]);
}
}

juce::String getSPLMetricName (int metricId)
{
    return nameOf (metricId);
}

int getSPLMetricIdFromName (const juce::String& text)
{
    if (matchesName (text, nameOf (0)))
        return 0;
    // The lowest matching id wins. "LAeq 15" is refused by "LAeq 1" because a digit follows, and
    // is left to "LAeq T".
    for (int id = 1; id <= SPLMetricId::last; id <<= 1)
        if (matchesName (text, nameOf (id)))
            return id;
    return 0;
}

juce::String SPLMetric::getName() const
{
    return getSPLMetricName (id).replace ("T", juce::String (minutes));
}

bool SPLMetric::isLeq() const
{
    // Relies on the Leq ids being one unbroken numeric range from leq1 to lceqT.
    return id >= SPLMetricId::leq1 && id <= SPLMetricId::lceqT;
}

int SPLMetric::getLeqMinutes() const
{
    if (id == SPLMetricId::leq1 || id == SPLMetricId::laeq1 || id == SPLMetricId::lceq1)
        return 1;
    if (id == SPLMetricId::leqT || id == SPLMetricId::laeqT || id == SPLMetricId::lceqT)
        return minutes;
    return 0;
}
