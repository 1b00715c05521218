#pragma once

#include "graph/GlyphAtlas.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <unordered_map>
#include <vector>

/** Single lines of text drawn inside an OpenGL scene: the glyphs of a font (a GlyphAtlas,
    made on the message thread) sit in one texture, and a string is drawn as a row of textured
    quads in one draw call: a software renderer pays per draw call, so one texture per glyph
    would cost a call per character. The characters of the codes 32 to 254 draw.

    A graph owns three of them (axis labels, plot texts, cursor readouts) and hands them to its
    views and plots. load() needs the current context and costs one texture upload; a string's
    layout is made once from the atlas's advances and kerning and cached, so a frame only emits
    quads. The cache is emptied when it grows past maxCachedLayouts (readout values change
    every frame under a moving mouse). No framework font is touched here: they are not safe
    to use beside the message thread.

    Render thread only (and the context's creation and closing callbacks), under the graph's
    lock; it has no lock of its own. Texts are code points: the degree sign (U+00B0) draws. */
class COpenGLText
{
public:
    static constexpr int maxCachedLayouts = 4096;

    COpenGLText() = default;
    virtual ~COpenGLText();

    /** Uploads the atlas's glyphs and draws with them from now on; false for no atlas. */
    bool load (std::shared_ptr<const GlyphAtlas> atlas);
    /** Forgets glyphs and layouts; the texture name is kept. */
    void unload();
    /** unload(), then deletes the texture. */
    void releaseTextures();

    /** Draws one line with its left end (or, aligned right, its right end) at x and its
        baseline box bottom at y, window pixels; centred vertically around y when asked. A
        non-zero scale enlarges the line about the middle of its right edge. Inverse draws in
        inverted colours, otherwise the current colour is used. False when nothing or not
        all of the text was drawn (no font, empty text, a character outside 32..254). */
    bool drawText (float x, float y, const juce::String& text, float scale = 0.0f,
                   bool centreVertically = false, bool alignRight = false, bool inverse = false);

    /** Opens a run of drawText calls that share their state: the matrices, the blending and
        the atlas are set once for the run, and each line sets only its own box, since a
        software renderer pays for every state change. A line draws the same pixels as it
        would alone. The current colour may change between lines; endRun() leaves the state as
        a lone drawText leaves it. Without glyphs there is no run. */
    void beginRun();
    void endRun();
    bool isInRun() const { return inRun; }

    /** The advance width of the text in pixels; 0 without font or text. */
    float getTextWidth (const juce::String& text);
    float getFontHeight() const { return fontHeight; }
    bool isLoaded() const { return glyphs != nullptr; }
    int getCachedLayoutCount() const { return (int) layouts.size(); }

    void setInverseMode (bool on) { inverseMode = on; }
    void setBlending (bool on) { blending = on; }

private:
    struct TextLayout
    {
        std::vector<int> codes;
        std::vector<float> xOffsets;   // one per character plus the right edge
    };

    const TextLayout& layoutOf (const juce::String& text);
    /** The state a line is drawn in, and what it replaced (the run's start and end). */
    void enterTextState();
    void leaveTextState();
    /** The line's box, its scale and its blending, on top of enterTextState(). */
    void placeLine (int left, int baseY, float scale, bool inverse);
    /** The line's quads in the atlas's texture. */
    bool emitGlyphs (const TextLayout& layout, bool alignRight);

    std::shared_ptr<const GlyphAtlas> glyphs;
    bool inverseMode = false;
    bool blending = true;
    bool inRun = false;
    // In a run: what the last line left set (a scaled modelview, the inverted blending).
    bool runScaled = false;
    int runBlend = 0;   // 0 none set yet, 1 normal, 2 inverted
    int savedViewport[4] {};
    unsigned int atlas = 0;
    bool atlasMade = false;
    float fontHeight = 0.0f;
    float halfFontHeight = 0.0f;
    std::unordered_map<juce::String, TextLayout> layouts;

    JUCE_DECLARE_NON_COPYABLE (COpenGLText)
};
