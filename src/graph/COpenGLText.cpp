#include "graph/COpenGLText.h"

#include "dsp/NumericHelpers.h"

#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

namespace
{
// Glyph quads sit in front of everything the plots draw (depth "always" anyway).
constexpr float glyphDepth = -100.0f;
// The width of the box a line is drawn into; longer lines are cut at its edge.
constexpr int lineBoxWidth = 500;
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
    if (texturesMade)
        glDeleteTextures (codeCount, textures);
    std::fill (std::begin (textures), std::end (textures), 0u);
    texturesMade = false;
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

    glPushClientAttrib (GL_CLIENT_PIXEL_STORE_BIT);
    if (! texturesMade)
    {
        glGenTextures (codeCount, textures);
        texturesMade = true;
    }

    const int textureHeight = (int) nextPowerOfTwo ((unsigned) fontHeight);
    const float descent = font->getDescent();
    glyphs.reserve (codeCount);

    for (int i = 0; i < codeCount; ++i)
    {
        // Each glyph from its code point: a byte-wise "%c" would lose the codes above 127.
        const auto code = (juce::juce_wchar) (firstCode + i);
        const auto text = juce::String::charToString (code);
        const float glyphWidth = font->getStringWidthFloat (text);
        const int textureWidth = juce::jmax (1, (int) nextPowerOfTwo ((unsigned) (glyphWidth + 0.5f)));

        GlyphTexture glyph;
        glyph.glyphWidth = glyphWidth;
        glyph.fontHeight = fontHeight;
        glyph.textureWidth = (float) textureWidth;
        glyph.textureHeight = (float) textureHeight;
        glyph.padding = (float) textureWidth - glyphWidth;
        glyph.code = (int) code;
        glyph.texture = textures[i];
        glyphs.push_back (glyph);

        // Opaque white coverage, the glyph box standing on the texture's bottom edge.
        juce::Image image (juce::Image::ARGB, textureWidth, textureHeight, true);
        {
            juce::Graphics g (image);
            g.setFont (*font);
            g.setColour (juce::Colours::white);
            g.drawSingleLineText (text, 0, juce::roundToInt ((float) textureHeight - descent));
        }

        std::vector<juce::uint8> pixels ((size_t) (textureWidth * textureHeight * 4));
        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            for (int row = 0; row < textureHeight; ++row)
                std::memcpy (pixels.data() + (size_t) (row * textureWidth * 4), data.getLinePointer (row), (size_t) textureWidth * 4);
        }

        glBindTexture (GL_TEXTURE_2D, textures[i]);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindTexture (GL_TEXTURE_2D, 0);
    glPopClientAttrib();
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

    bool complete = true;
    const int count = (int) layout.codes.size();
    const auto offsetAt = [&layout] (int i) { return i < (int) layout.xOffsets.size() ? layout.xOffsets[(size_t) i] : 0.0f; };
    const auto drawGlyph = [] (const GlyphTexture& glyph, float left)
    {
        glBindTexture (GL_TEXTURE_2D, glyph.texture);
        glBegin (GL_QUADS);
        glTexCoord2f (0.0f, 1.0f); glVertex3f (left, 0.0f, glyphDepth);
        glTexCoord2f (1.0f, 1.0f); glVertex3f (left + glyph.textureWidth, 0.0f, glyphDepth);
        glTexCoord2f (1.0f, 0.0f); glVertex3f (left + glyph.textureWidth, glyph.textureHeight, glyphDepth);
        glTexCoord2f (0.0f, 0.0f); glVertex3f (left, glyph.textureHeight, glyphDepth);
        glEnd();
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
