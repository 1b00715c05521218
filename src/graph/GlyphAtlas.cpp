#include "graph/GlyphAtlas.h"

#include "dsp/NumericHelpers.h"

#include <cmath>

namespace
{
// The image's widest row, in pixels (every GL implementation takes textures of 1024).
constexpr int atlasWidth = 1024;
// Kerning smaller than this (pixels) is rounding in the font's own layout, not kerning.
constexpr float kerningThreshold = 1.0e-3f;

juce::uint32 pairKey (int first, int second)
{
    return ((juce::uint32) first << 16) | (juce::uint32) second;
}
}

std::shared_ptr<const GlyphAtlas> GlyphAtlas::make (const juce::Font& font)
{
    const float fontHeight = font.getHeight();
    if (! (fontHeight > 0.0f))
        return nullptr;
    std::shared_ptr<GlyphAtlas> atlas (new GlyphAtlas());
    atlas->fontHeight = fontHeight;

    // Cells laid out in rows; a transparent pixel between cells keeps linear filtering at a
    // glyph's edge from reading its neighbour.
    const int cellHeight = (int) nextPowerOfTwo ((unsigned) fontHeight);
    const float descent = font.getDescent();
    struct Cell { int x, y, width; };
    std::vector<Cell> cells;
    cells.reserve (codeCount);
    atlas->glyphs.resize (codeCount);
    int penX = 0, penY = 0, usedWidth = 0;
    for (int i = 0; i < codeCount; ++i)
    {
        // Each glyph from its code point: a byte-wise "%c" would lose the codes above 127.
        const float advance = font.getStringWidthFloat (juce::String::charToString ((juce::juce_wchar) (firstCode + i)));
        const int cellWidth = juce::jmax (1, (int) nextPowerOfTwo ((unsigned) (advance + 0.5f)));
        if (penX + cellWidth > atlasWidth)
        {
            penX = 0;
            penY += cellHeight + 1;
        }
        cells.push_back ({ penX, penY, cellWidth });
        usedWidth = juce::jmax (usedWidth, penX + cellWidth);
        penX += cellWidth + 1;
        auto& glyph = atlas->glyphs[(size_t) i];
        glyph.advance = advance;
        glyph.cellWidth = (float) cellWidth;
        glyph.cellHeight = (float) cellHeight;
    }
    const int width = (int) nextPowerOfTwo ((unsigned) usedWidth);
    const int height = (int) nextPowerOfTwo ((unsigned) (penY + cellHeight));

    // Opaque white coverage, each glyph box standing on its cell's bottom edge.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.setFont (font);
        g.setColour (juce::Colours::white);
        for (int i = 0; i < codeCount; ++i)
        {
            const auto& cell = cells[(size_t) i];
            juce::Graphics::ScopedSaveState cellOnly (g);
            g.reduceClipRegion (cell.x, cell.y, cell.width, cellHeight);
            g.drawSingleLineText (juce::String::charToString ((juce::juce_wchar) (firstCode + i)),
                                  cell.x, cell.y + juce::roundToInt ((float) cellHeight - descent));

            // Image rows run downwards and are uploaded first row first: a cell's top row has
            // the smaller texture coordinate.
            auto& glyph = atlas->glyphs[(size_t) i];
            glyph.left = (float) cell.x / (float) width;
            glyph.right = (float) (cell.x + cell.width) / (float) width;
            glyph.top = (float) cell.y / (float) height;
            glyph.bottom = (float) (cell.y + cellHeight) / (float) height;
        }
    }

    atlas->image = image;
    atlas->measureKerning (font);
    return atlas;
}

void GlyphAtlas::measureKerning (const juce::Font& font)
{
    // The font's own layout of "a b a c a d ..." puts every pair with a (both ways) side by
    // side: a step longer than the first character's advance is their kerning. One line per
    // first character keeps the pen positions small enough for exact differences.
    juce::Array<int> glyphNumbers;
    juce::Array<float> xOffsets;
    for (int a = 0; a < codeCount; ++a)
    {
        juce::String line;
        line.preallocateBytes ((size_t) codeCount * 2 * 4);
        for (int b = 0; b < codeCount; ++b)
        {
            line += juce::String::charToString ((juce::juce_wchar) (firstCode + a));
            line += juce::String::charToString ((juce::juce_wchar) (firstCode + b));
        }
        glyphNumbers.clearQuick();
        xOffsets.clearQuick();
        font.getGlyphPositions (line, glyphNumbers, xOffsets);
        if (xOffsets.size() < codeCount * 2 + 1)
            continue;   // a character without a glyph: no pairs from this line
        for (int i = 0; i + 1 < codeCount * 2; ++i)
        {
            const int first = i % 2 == 0 ? a : i / 2;
            const int second = i % 2 == 0 ? i / 2 : a;
            const float kern = xOffsets[i + 1] - xOffsets[i] - glyphs[(size_t) first].advance;
            if (std::abs (kern) > kerningThreshold)
                kerning[pairKey (firstCode + first, firstCode + second)] = kern;
        }
    }
}

const GlyphAtlas::Glyph* GlyphAtlas::find (int code) const
{
    const int index = code - firstCode;
    return index >= 0 && index < (int) glyphs.size() ? &glyphs[(size_t) index] : nullptr;
}

void GlyphAtlas::layOut (const juce::String& text, std::vector<int>& codes, std::vector<float>& xOffsets) const
{
    codes.clear();
    xOffsets.clear();
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        codes.push_back ((int) p.getAndAdvance());
    float pen = 0.0f;
    for (size_t i = 0; i < codes.size(); ++i)
    {
        xOffsets.push_back (pen);
        const auto* glyph = find (codes[i]);
        pen += glyph != nullptr ? glyph->advance : 0.0f;
        if (i + 1 < codes.size() && ! kerning.empty())
            if (auto found = kerning.find (pairKey (codes[i], codes[i + 1])); found != kerning.end())
                pen += found->second;
    }
    xOffsets.push_back (pen);
}
