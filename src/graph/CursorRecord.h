#pragma once

#include <juce_core/juce_core.h>

/** One point a plot read off a trace in the last frame: under the cursor, the point before
    it, the peak or the snapped (locked) point. Empty while index is -1. */
struct CursorRecord
{
    enum Type : int
    {
        cursor = 0,
        peak = 1,
        snapped = 2
    };

    int index = -1;              // the point's index in its trace's arrays
    float x = -1000.0f;          // normalised plot units
    float y = -1000.0f;
    float windowX = -1.0f;       // window pixels
    float windowY = -1.0f;
    float xValue = 0.0f;         // Hz or ms
    float yValue = 0.0f;         // dB, degrees or amplitude
    float cellFrequency = 0.0f;  // an impulse spectrograph's cell: its bin's frequency (Hz); x is its time, y its level
    juce::String traceId;
    juce::String plotName;
    int type = cursor;
    int plotKind = -1;

    bool isSet() const noexcept { return index >= 0; }
    void clear() { *this = CursorRecord(); }
};
