#pragma once

#include "graph/CursorRecord.h"
#include "graph/ReadoutItem.h"

#include <memory>
#include <vector>

class ITrace;

/** Builds the readout line under a graph from the records a plot filled in its last frame:
    the values at the cursor (in the trace's colour), at the second cursor (the snapped point,
    or the peak where the plot lets it stand in), their difference as one bracketed group,
    and the delay readings of a live impulse response. Which values a plot shows follows its
    kind (frequency and level on a spectrum; phase and coherence too on a transfer function;
    time on impulse plots).

    Texts are written with a dot as decimal mark; "%" and the degree sign are appended as
    characters. Runs on the render thread inside the view's draw; the items are made here and
    deleted by the readout strip after painting. */
class CursorReadout
{
public:
    using Items = std::vector<std::unique_ptr<ReadoutItem>>;

    struct Options
    {
        bool wavelength = false;
        bool metric = false;          // metres, else feet
        bool noteName = false;
        bool distance = false;
        float speedOfSound = 1125.3f; // metres or feet per second
    };

    /** What the readout needs of the plot under the mouse. */
    struct Plot
    {
        int kind = 0;
        bool groupDelay = false;       // display option 9: phase reads in ms
        bool peakStandsIn = false;     // display option 12
        bool distortion = false;       // display option 14: THD after the level on a spectrum
        int histogramMetric = 1;       // kind 13: 1 seconds, 0 decibels
        int masterScale = 0;           // kind 7: 0 linear, 1 logarithmic, 2 ETC
    };

    CursorReadout (const Options& options, COpenGLText* renderer, const CColorF& readoutColour);

    /** Appends the items for the cursor record and the second cursor (snapped, else the peak
        when the plot lets it stand in); records: the cursor records of the frame, where a
        value of another plot kind for the same trace is found. Nothing without a set cursor. */
    void build (const Plot& plot, const CursorRecord& cursor, const CursorRecord& snapped, const CursorRecord& peak,
                ITrace& trace, const std::vector<CursorRecord>& records, Items& items) const;

    // The texts, for the columns and their tests.
    static juce::String frequencyText (float hz);
    static juce::String frequencyDifferenceText (float hz);
    /** " (0.50 m)", " (12.3 ft)": one decimal from 1 up (from -1 down when signed). */
    static juce::String lengthText (float length, bool metric, bool signedRule);
    static juce::String distortionText (float percent);
    static juce::String degreesText (float degrees);
    static juce::String percentText (float value);

private:
    struct Flags;
    struct Values;
    Values groupValues (const Plot& plot, Flags& flags, const CursorRecord& record, const std::vector<CursorRecord>& records) const;
    void addGroup (const Plot& plot, Flags& flags, const Values& values, const CColorF& colour, bool cursorGroup,
                   const CursorRecord& record, ITrace& trace, Items& items) const;
    /** Kind 11: the time, frequency and level of the spectrogram cell under the cursor. */
    void addSpectrographCell (const CursorRecord& cursor, ITrace& trace, Items& items) const;
    void addLiveImpulse (const CursorRecord& cursor, ITrace& trace, Items& items) const;
    void add (Items& items, const juce::String& text, const CColorF& colour, const juce::String& widthSample) const;

    Options options;
    COpenGLText* renderer;
    CColorF readoutColour;
};
