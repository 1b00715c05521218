#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The live spectrograph's picture as a ring texture of row slices: each history row (by its
    serial, SpectrographHistory) fills one slice of `rowsPerSlice` texel rows, one texel per
    pixel column of the plot, each texel the colour that pixel shows. A frame uploads only the
    slices it shows and does not hold yet (one when a new row came) and draws them as one
    textured quad, the ring scrolled by its texture coordinates: the texture repeats in t, so
    consecutive slices stay neighbours across the ring's end.

    Render thread, the OpenGL context current; the owning plot guards it with its lock. */
class SpectrographTexture
{
public:
    /** Makes the ring `slots` slices of width x rowsPerSlice texels (at most the largest
        texture the context takes), keeping the slices it holds when the size is as before and
        they are still valid (false when the colours or the columns changed). */
    void prepare (int width, int rowsPerSlice, int slots, bool slicesStillValid);
    int getWidth() const noexcept { return width; }
    int getRowsPerSlice() const noexcept { return rowsPerSlice; }

    /** Whether the ring holds the slice of that row, made with (or without) the older row it
        mixes into. */
    bool holds (long long serial, bool mixedWithOlder) const noexcept;
    /** Puts a row's slice (width x rowsPerSlice RGBA texels, its bottom texel row first) in its
        slot, in place of whatever the slot held. */
    void upload (long long serial, bool mixedWithOlder, const juce::uint8* rgba);

    /** Draws `rows` slices from the row of serial `bottom` (at y0) upwards to y1, texel column
        s0 at x0 to s1 at x1 (s in texels). The fixed-function pipeline, in the current
        projection. */
    void draw (long long bottom, int rows, float x0, float x1, float s0, float s1, float y0, float y1) const;

    /** Frees the texture (the context is about to go). */
    void release();

private:
    int slotOf (long long serial) const noexcept;
    void forgetSlices();

    unsigned int textureName = 0;
    int width = 0, rowsPerSlice = 0, slots = 0;
    std::vector<long long> slotSerial;   // the row each slot holds, -1 none
    std::vector<bool> slotMixed;         // and whether its slice was mixed with the row above
};
