#pragma once

#include <juce_core/juce_core.h>

/** A range to which the zoom command sets a plot's horizontal axis. */
struct ZoomPreset
{
    enum Type : int { frequency = 0, absoluteTime = 1, relativeTime = 2 };

    /** 0 Frequency (Hz), 1 Absolute Time (ms), 2 Relative Time (ms, symmetric around 0). */
    int type = frequency;
    float start = 0.0f;
    float stop = 0.0f;
};

/** The process-wide zoom presets: three tables (frequency, absolute time, relative time),
    loaded from the "Zooms" section on first use, filled up to four entries each with the
    defaults, and written back in normalised form ("Zoom1".."ZoomN", "%.2f" values). Every
    operation holds one process-wide lock, so any thread may read them. */

/** Loads the tables once per process; later calls return at once. */
void loadZoomPresets();
/** Rewrites the "Zooms" section from the tables. */
void saveZoomPresets();
/** The number of presets of a type (types other than 1 and 2 read the frequency table). */
int getZoomPresetCount (int type);
/** Copies the preset at the index of the type's table; false when there is none. */
bool getZoomPreset (int type, ZoomPreset& preset, int index);
/** In the table of the preset's type: replaces the entry at the index, or appends the preset
    when the index is not below the count (nothing for a negative index); then saves. */
void storeZoomPreset (const ZoomPreset& preset, int index);
/** Forgets the tables so that the next use loads them again (another configuration). */
void unloadZoomPresets();
