#pragma once

#include "data/SourceRecord.h"

/** The SPL side names an input device by its data-manager source id (the device id) and a
    channel by its device input channel; these find the matching source and channel position. */
namespace SourceLookup
{
/** The data manager's source of that id; null when there is none or no data manager. */
SourceRecord* findSource (int deviceId);

/** The position in the source's channel list of the channel at that device input channel; -1
    when the source has none there. */
int findChannelPosition (const SourceRecord& source, int channel);

/** The channel's calibration offset in dB; 0 when the source has no such channel. */
float getCalibrationOffset (const SourceRecord& source, int channel);

/** The device input channel of the channel at that position; -1 out of range. */
int getChannelAt (const SourceRecord& source, int position);
}
