#include "graph/COpenGLText.h"

#include "dsp/NumericHelpers.h"
#include "graph/ImageTexture.h"

#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

namespace
{
// Glyph quads sit in front of everything the plots draw (depth "always" anyway).
constexpr float glyphDepth = -100.0f;
// The width of the box a line is drawn into; longer lines are cut at its edge.
constexpr int lineBoxWidth = 500;
// The glyph texture's widest row, in pixels (every GL implementation takes 1024).
constexpr int atlasWidth = 1024;
}

COpenGLText::~COpenGLText()
{
    unload();
}

void COpenGLText::unload()
{
    layouts.clear();
    font.reset();
    glyphs.clear();
}

void COpenGLText::releaseTextures()
{
    unload();
    if (atlasMade)
        glDeleteTextures (1, &atlas);
    atlas = 0;
    atlasMade = false;
}

bool COpenGLText::load (const juce::Font& newFont)
{
    unload();
    font = std::make_unique<juce::Font> (newFont);
    fontHeight = font->getHeight();
    halfFontHeight = fontHeight * 0.5f;
    if (fontHeight <= 0.0f)
    {
        font.reset();
        return false;
    }

    // Cells laid out in rows; a transparent pixel between cells keeps linear filtering at a
    // glyph's edge from reading its neighbour.
    const int cellHeight = (int) nextPowerOfTwo ((unsigned) fontHeight);
    const float descent = font->getDescent();
    struct Cell { int x, y, width; };
    std::vector<Cell> cells;
    cells.reserve (codeCount);
    int penX = 0, penY = 0, usedWidth = 0;
    for (int i = 0; i < codeCount; ++i)
    {
        // Each glyph from its code point: a byte-wise "%c" would lose the codes above 127.
        const auto text = juce::String::charToString ((juce::juce_wchar) (firstCode + i));
        const float glyphWidth = font->getStringWidthFloat (text);
        const int cellWidth = juce::jmax (1, (int) nextPowerOfTwo ((unsigned) (glyphWidth + 0.5f)));
        if (penX + cellWidth > atlasWidth)
        {
            penX = 0;
            penY += cellHeight + 1;
        }
        cells.push_back ({ penX, penY, cellWidth });
        usedWidth = juce::jmax (usedWidth, penX + cellWidth);
        penX += cellWidth + 1;

        GlyphTexture glyph;
        glyph.glyphWidth = glyphWidth;
        glyph.fontHeight = fontHeight;
        glyph.textureWidth = (float) cellWidth;
        glyph.textureHeight = (float) cellHeight;
        glyph.padding = (float) cellWidth - glyphWidth;
        glyph.code = firstCode + i;
        glyphs.push_back (glyph);
    }
    const int width = (int) nextPowerOfTwo ((unsigned) usedWidth);
    const int height = (int) nextPowerOfTwo ((unsigned) (penY + cellHeight));

    // Opaque white coverage, each glyph box standing on its cell's bottom edge.
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        g.setFont (*font);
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
            auto& glyph = glyphs[(size_t) i];
            glyph.left = (float) cell.x / (float) width;
            glyph.right = (float) (cell.x + cell.width) / (float) width;
            glyph.top = (float) cell.y / (float) height;
            glyph.bottom = (float) (cell.y + cellHeight) / (float) height;
        }
    }

    uploadImageTexture (atlas, image);
    atlasMade = true;
    layouts.clear();
    return true;
}

const COpenGLText::TextLayout& COpenGLText::layoutOf (const juce::String& text)
{
    if (auto found = layouts.find (text); found != layouts.end())
        return found->second;

    if ((int) layouts.size() >= maxCachedLayouts)
        layouts.clear();

    juce::Array<int> glyphNumbers;
    juce::Array<float> xOffsets;
    font->getGlyphPositions (text, glyphNumbers, xOffsets);

    TextLayout layout;
    // The codes are the text's own characters; the font's glyph numbers are not codes.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        layout.codes.push_back ((int) p.getAndAdvance());
    layout.xOffsets.assign (xOffsets.begin(), xOffsets.end());
    return layouts.emplace (text, std::move (layout)).first->second;
}

float COpenGLText::getTextWidth (const juce::String& text)
{
    if (font == nullptr || text.isEmpty())
        return 0.0f;
    const auto& layout = layoutOf (text);
    return layout.xOffsets.empty() ? 0.0f : layout.xOffsets.back();
}

bool COpenGLText::drawText (float x, float y, const juce::String& text, float scale,
                            bool centreVertically, bool alignRight, bool inverse)
{
    if (font == nullptr || text.isEmpty())
        return false;
    const auto& layout = layoutOf (text);

    int baseY = (int) y;
    if (centreVertically)
        baseY -= (int) halfFontHeight;

    GLint savedViewport[4];
    glGetIntegerv (GL_VIEWPORT, savedViewport);
    glMatrixMode (GL_PROJECTION);
    glPushMatrix();
    glMatrixMode (GL_MODELVIEW);
    glPushMatrix();

    const float h = fontHeight + 2.0f;
    const int left = alignRight ? (int) ((float) (int) x - (float) lineBoxWidth) : (int) x;
    glViewport (left, baseY, lineBoxWidth, (int) h);
    glMatrixMode (GL_PROJECTION);
    glLoadIdentity();
    glOrtho (0.0, lineBoxWidth, 0.0, h, -500.0, 500.0);
    glMatrixMode (GL_MODELVIEW);
    glLoadIdentity();
    if (scale != 0.0f)
    {
        glTranslatef ((float) lineBoxWidth, h / 2.0f, 0.0f);
        glScalef (scale, scale, 0.0f);
        glTranslatef (-(float) lineBoxWidth, -h / 2.0f, 0.0f);
    }

    glEnable (GL_DEPTH_TEST);
    glDepthFunc (GL_ALWAYS);
    glPushAttrib (GL_COLOR_BUFFER_BIT);
    glShadeModel (GL_SMOOTH);
    if (blending)
    {
        glEnable (GL_BLEND);
        if (inverse || inverseMode)
        {
            glColor4f (1.0f, 1.0f, 1.0f, 1.0f);
            glBlendFunc (GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR);
        }
        else
        {
            // The glyph images are premultiplied; the surface's alpha is 1 where drawn.
            glBlendFunc (GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    glEnable (GL_TEXTURE_2D);
    glBindTexture (GL_TEXTURE_2D, atlas);
    glBegin (GL_QUADS);

    bool complete = true;
    const int count = (int) layout.codes.size();
    const auto offsetAt = [&layout] (int i) { return i < (int) layout.xOffsets.size() ? layout.xOffsets[(size_t) i] : 0.0f; };
    const auto drawGlyph = [] (const GlyphTexture& glyph, float left)
    {
        glTexCoord2f (glyph.left, glyph.bottom); glVertex3f (left, 0.0f, glyphDepth);
        glTexCoord2f (glyph.right, glyph.bottom); glVertex3f (left + glyph.textureWidth, 0.0f, glyphDepth);
        glTexCoord2f (glyph.right, glyph.top); glVertex3f (left + glyph.textureWidth, glyph.textureHeight, glyphDepth);
        glTexCoord2f (glyph.left, glyph.top); glVertex3f (left, glyph.textureHeight, glyphDepth);
    };
    const auto glyphFor = [this] (int code) -> const GlyphTexture*
    {
        const int index = code - firstCode;
        if (code < firstCode || code >= firstCode + codeCount - 1 || index >= (int) glyphs.size())
            return nullptr;
        return &glyphs[(size_t) index];
    };

    if (! alignRight)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto* glyph = glyphFor (layout.codes[(size_t) i]);
            if (glyph == nullptr)
            {
                complete = false;
                break;
            }
            drawGlyph (*glyph, offsetAt (i));
        }
    }
    else
    {
        float pen = (float) lineBoxWidth;
        for (int i = count - 1; i >= 0; --i)
        {
            const auto* glyph = glyphFor (layout.codes[(size_t) i]);
            if (glyph == nullptr)
            {
                complete = false;
                break;
            }
            pen -= offsetAt (i + 1) - offsetAt (i);
            drawGlyph (*glyph, pen);
        }
    }

    glEnd();
    glBindTexture (GL_TEXTURE_2D, 0);
    glDisable (GL_TEXTURE_2D);
    glPopAttrib();
    glShadeModel (GL_FLAT);
    glViewport (savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    glMatrixMode (GL_PROJECTION);
    glPopMatrix();
    glMatrixMode (GL_MODELVIEW);
    glPopMatrix();
    return complete;
}
