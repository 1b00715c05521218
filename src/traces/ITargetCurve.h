#pragma once

#include "traces/CColorF.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

/** A target curve: a reference line of levels over frequency, drawn over the real-time
    spectrum. Curves come from the ".crv" files of the user's "TargetCurves" folder, are
    shared through shared pointers by the target-curve library and the graph views, and are
    styled by the target-curves dialog.

    The points are written only while a curve is loaded, before it is shared, and never
    change afterwards. Colour, line width and show flag are set on the message thread and read
    by the graphs' render threads without a lock: each value is stored atomically (a colour
    read during a change may mix old and new components for one frame).

    A graph draws a curve when isDrawable(), each level raised by getDrawOffsetDb() for the
    banding it shows. */
class ITargetCurve
{
public:
    ITargetCurve();
    virtual ~ITargetCurve() = default;

    /** A copy with the same settings and points but no file path and its own identity. */
    virtual std::unique_ptr<ITargetCurve> clone() const = 0;
    /** Writes the curve to the file; false, writing nothing, when it has no points. */
    virtual bool save (const juce::String& path) = 0;

    juce::String getName() const { return name; }
    void setName (const juce::String& newName) { name = newName; }
    juce::String getFilePath() const { return filePath; }
    void setFilePath (const juce::String& path) { filePath = path; }
    /** "ITargetCurve:<n>", n counting every construction in the process from 0. */
    juce::String getIdentity() const { return identity; }

    /** Bands per octave of the levels: 1, 3, 6, 12, 24 or 48; 0 for none. */
    int getBand() const { return band; }
    void setBand (int bandsPerOctave) { band = bandsPerOctave; }

    CColorF getColour() const;
    void setColour (const CColorF& colour);
    float getLineWidth() const { return lineWidth.load (std::memory_order_relaxed); }
    void setLineWidth (float width) { lineWidth.store (width, std::memory_order_relaxed); }
    bool isShown() const { return show.load (std::memory_order_relaxed); }
    void setShown (bool shouldShow) { show.store (shouldShow, std::memory_order_relaxed); }

    /** Makes n zeroed points when n > 0 and differs from the count (the same count keeps
        the points); true when the curve has points afterwards. */
    bool allocatePoints (int n);
    void freePoints();

    /** Shown, with points and a band. */
    bool isDrawable() const { return isShown() && getPointCount() > 0 && band > 0; }
    /** dB added to every level on a display of that many bands per octave:
        10 x log10 (band / displayBandsPerOctave), so third-octave levels shown in twelfths of
        an octave are drawn 6.02 dB lower. 0 without a band on either side. */
    double getDrawOffsetDb (int displayBandsPerOctave) const;

    int getPointCount() const { return (int) frequencies.size(); }
    /** Frequencies in Hz, ascending, and levels in dB: getPointCount() values each, or
        nullptr when the curve has no points. */
    const double* getFrequencies() const { return frequencies.empty() ? nullptr : frequencies.data(); }
    const double* getLevels() const { return levels.empty() ? nullptr : levels.data(); }

protected:
    ITargetCurve (const ITargetCurve& other);   // settings and points; a new identity, no file path
    ITargetCurve& operator= (const ITargetCurve&) = delete;

    double* getFrequencyData() { return frequencies.data(); }
    double* getLevelData() { return levels.data(); }

    int band = 0;

private:
    juce::String name, filePath;
    std::atomic<float> red { 1.0f }, green { 1.0f }, blue { 1.0f }, alpha { 1.0f };
    std::atomic<float> lineWidth { 4.0f };
    std::atomic<bool> show { true };
    std::vector<double> frequencies, levels;
    juce::String identity;
};
