/*
 * Keeps the rows of a scrolling picture as stacked slices of one OpenGL texture, so that a row
 * already uploaded need not be sent again. prepare must come first: before it, and after release,
 * slots is 0 and slotOf would divide by it, so holds, upload and draw return early while there is
 * no texture. holds tells whether a slice can be reused, upload fills its slot and records what it
 * contains, and draw shows whatever the slots contain without checking their serials.
 */
#include "graph/SpectrographTexture.h"

#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

void SpectrographTexture::prepare (int newWidth, int newRowsPerSlice, int newSlots, bool slicesStillValid)
{
    GLint largest = 0;
    glGetIntegerv (GL_MAX_TEXTURE_SIZE, &largest);
    largest = juce::jmax (1, (int) largest);
    newWidth = juce::jlimit (1, (int) largest, newWidth);
    newRowsPerSlice = juce::jlimit (1, (int) largest, newRowsPerSlice);
    // The slices are stacked in height, so their number is cut to what the largest texture takes:
    // with 4096 texels and 100 rows a slice, at most 40.
    newSlots = juce::jlimit (1, juce::jmax (1, (int) largest / newRowsPerSlice), newSlots);
    const bool sameSize = textureName != 0 && newWidth == width && newRowsPerSlice == rowsPerSlice && newSlots == slots;
    if (sameSize && slicesStillValid)
        return;
    if (! sameSize)
    {
        width = newWidth;
        rowsPerSlice = newRowsPerSlice;
        slots = newSlots;
        if (textureName == 0)
            glGenTextures (1, &textureName);
        glBindTexture (GL_TEXTURE_2D, textureName);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // One texel a pixel, sampled at its centre.
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, width, slots * rowsPerSlice, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture (GL_TEXTURE_2D, 0);
    }
    // Reached for a new size, whose fresh storage has undefined texels, and for an unchanged size
    // with outdated slices, where the texture itself is kept.
    forgetSlices();
}

void SpectrographTexture::forgetSlices()
{
    slotSerial.assign ((size_t) slots, -1);
    slotMixed.assign ((size_t) slots, false);
}

int SpectrographTexture::slotOf (long long serial) const noexcept
{
    // Older rows (lower serials) lie higher in t, as they lie higher on the screen.
    const auto inRing = (int) (((serial % slots) + slots) % slots);
    // With 4 slots, serial 5 lies in slot 2, serial 4 in slot 3, and serial 3 wraps to slot 0.
    return slots - 1 - inRing;
}

bool SpectrographTexture::holds (long long serial, bool mixedWithOlder) const noexcept
{
    if (textureName == 0 || serial < 0)
        return false;
    const auto slot = (size_t) slotOf (serial);
    return slotSerial[slot] == serial && slotMixed[slot] == mixedWithOlder;
}

void SpectrographTexture::upload (long long serial, bool mixedWithOlder, const juce::uint8* rgba)
{
    if (textureName == 0 || rgba == nullptr || serial < 0)
        return;
    const int slot = slotOf (serial);
    glPushClientAttrib (GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
    glBindTexture (GL_TEXTURE_2D, textureName);
    glTexSubImage2D (GL_TEXTURE_2D, 0, 0, slot * rowsPerSlice, width, rowsPerSlice, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture (GL_TEXTURE_2D, 0);
    glPopClientAttrib();
    slotSerial[(size_t) slot] = serial;
    slotMixed[(size_t) slot] = mixedWithOlder;
}

void SpectrographTexture::draw (long long bottom, int rows, float x0, float x1, float s0, float s1, float y0, float y1) const
{
    // The negated comparisons also turn away NaN coordinates.
    if (textureName == 0 || rows < 1 || ! (x0 < x1) || ! (y0 < y1))
        return;
    const float u0 = s0 / (float) width, u1 = s1 / (float) width;
    // v1 may pass 1: three rows from serial 5 in 4 slots run from 0.5 to 1.25, and GL_REPEAT takes
    // the last quarter from slot 0.
    const float v0 = (float) slotOf (bottom) / (float) slots, v1 = v0 + (float) rows / (float) slots;
    glPushAttrib (GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    // The texels are opaque: blending would only make the software renderer read every pixel
    // it writes.
    glDisable (GL_BLEND);
    glEnable (GL_TEXTURE_2D);
    glBindTexture (GL_TEXTURE_2D, textureName);
    glTexEnvi (GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin (GL_QUADS);
    glTexCoord2f (u0, v0); glVertex2f (x0, y0);
    glTexCoord2f (u1, v0); glVertex2f (x1, y0);
    glTexCoord2f (u1, v1); glVertex2f (x1, y1);
    glTexCoord2f (u0, v1); glVertex2f (x0, y1);
    glEnd();
    glBindTexture (GL_TEXTURE_2D, 0);
    glPopAttrib();
}

void SpectrographTexture::release()
{
    if (textureName != 0)
        glDeleteTextures (1, &textureName);
    textureName = 0;
    width = rowsPerSlice = slots = 0;
    slotSerial.clear();
    slotMixed.clear();
}
