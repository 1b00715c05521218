#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <unordered_map>
#include <vector>

/** The glyphs of one font as COpenGLText draws them: every character of the codes 32 to 255
    rasterised once into a cell of one image (power-of-two cells, opaque white, alpha from
    coverage), with each character's advance and the font's kerning, so that a line can be
    laid out without the font.

    Made on the message thread: the framework's fonts and typefaces are shared with everything
    the message thread draws and are not safe to use from another thread. An atlas never
    changes once made and is handed to the render thread as a shared pointer to const. */
class GlyphAtlas
{
public:
    static constexpr int firstCode = 32;
    static constexpr int codeCount = 224;   // 32 .. 255; 255 is made but never drawn

    struct Glyph
    {
        float advance = 0.0f;                                        // pixels to the next character, without kerning
        float cellWidth = 0.0f, cellHeight = 0.0f;                   // pixels
        float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;  // cell in texture coordinates
    };

    /** Message thread. Null when the font gives no glyphs (no height). */
    static std::shared_ptr<const GlyphAtlas> make (const juce::Font& font);

    float getFontHeight() const { return fontHeight; }
    /** The glyph of a code, or null outside 32..255. */
    const Glyph* find (int code) const;
    /** The pen position of every character of the text and its right edge, in pixels, as the
        font lays the line out (kerning included); codes outside 32..255 advance by nothing. */
    void layOut (const juce::String& text, std::vector<int>& codes, std::vector<float>& xOffsets) const;

    /** The glyph image (ARGB, premultiplied); only read once made. */
    const juce::Image& getImage() const { return image; }

private:
    GlyphAtlas() = default;
    void measureKerning (const juce::Font& font);

    float fontHeight = 0.0f;
    std::vector<Glyph> glyphs;
    std::unordered_map<juce::uint32, float> kerning;   // (first code << 16) | second code: pixels added between them
    juce::Image image;
};
