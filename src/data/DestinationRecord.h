#pragma once

#include <juce_core/juce_core.h>

/** The data manager's record of one output device the program may drive: the name users
    see, the device's full name, and the output channels offered, each with its device
    channel index and whether it may be driven.

    The three channel lists are indexed by channel position. The destination id is the
    32-bit text hash of the device name (String::hashCode), set when the data manager adds
    the record; it is how the signal generator stores its output.

    No lock of its own: the data manager's lock guards the records it owns. Copy assignment
    keeps the destination id of the record assigned to, so that an edited copy can be put
    back over the original. */
struct DestinationRecord
{
    DestinationRecord (const juce::String& name, const juce::String& deviceName);
    DestinationRecord (const DestinationRecord&) = default;
    /** Copies every field except the destination id. */
    DestinationRecord& operator= (const DestinationRecord& other);

    /** False out of range, for a name that is empty once trimmed, or for one that a channel
        already has (ignoring case); otherwise stores the trimmed name. */
    bool renameChannel (int position, const juce::String& newName);

    /** The name of the channel at that position; empty out of range. */
    juce::String getChannelName (int position) const;

    /** False out of range. */
    bool isChannelActive (int position) const;

    juce::String name;
    juce::String deviceName;
    int sampleRate = 0;   // Hz
    int bitDepth = 0;
    juce::String description;
    juce::StringArray channelNames;
    juce::Array<int> channelIndices;   // device output channel of each position
    juce::Array<bool> channelActive;
    int destinationId = 0;
    bool ignored = false;
};
