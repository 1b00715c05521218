#pragma once

#include "AssessorFixture.h"

#include "spl/ISPLLogger.h"
#include "spl/SPLMetric.h"

#include <optional>
#include <tuple>

namespace vantor::test
{
/** Keeps what the logger listeners are told. */
struct LoggingEvents : ISPLLogger::Listener
{
    void loggingChanged (bool on) override { logging.push_back (on); }
    void channelLoggingChanged (int deviceId, int channel, bool on) override { channels.emplace_back (deviceId, channel, on); }
    std::vector<bool> logging;
    std::vector<std::tuple<int, int, bool>> channels;
};

/** One assessment with every level at dB, stamped now. */
inline ILevelAssessor::Assessment levelsAt (float dB, bool clipped = false)
{
    ILevelAssessor::Assessment a;
    for (int id = 1; id <= SPLMetricId::last; id <<= 1)
        a.setLevel (id, dB);
    a.clipped = clipped;
    a.time = juce::Time::currentTimeMillis();
    return a;
}

/** The LAeq 1 of a channel as the ledger answers it; nullopt without a value. */
template <typename Ledger>
std::optional<std::pair<float, float>> laeq1 (const Ledger& ledger, int deviceId, int channel)
{
    SPLMetric metric (SPLMetricId::laeq1, 10);
    if (! ledger.getValue (deviceId, channel, metric))
        return std::nullopt;
    return std::make_pair (metric.getValue(), metric.getMaximum());
}
}
