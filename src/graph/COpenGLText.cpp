#include "graph/COpenGLText.h"

#include "graph/ImageTexture.h"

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
    glyphs.reset();
    fontHeight = halfFontHeight = 0.0f;
}

void COpenGLText::releaseTextures()
{
    unload();
    if (atlasMade)
        glDeleteTextures (1, &atlas);
    atlas = 0;
    atlasMade = false;
}

bool COpenGLText::load (std::shared_ptr<const GlyphAtlas> newGlyphs)
{
    unload();
    if (newGlyphs == nullptr)
        return false;
    glyphs = std::move (newGlyphs);
    fontHeight = glyphs->getFontHeight();
    halfFontHeight = fontHeight * 0.5f;
    uploadImageTexture (atlas, glyphs->getImage());
    atlasMade = true;
    return true;
}

const COpenGLText::TextLayout& COpenGLText::layoutOf (const juce::String& text)
{
    if (auto found = layouts.find (text); found != layouts.end())
        return found->second;

    if ((int) layouts.size() >= maxCachedLayouts)
        layouts.clear();

    TextLayout layout;
    glyphs->layOut (text, layout.codes, layout.xOffsets);
    return layouts.emplace (text, std::move (layout)).first->second;
}

float COpenGLText::getTextWidth (const juce::String& text)
{
    if (glyphs == nullptr || text.isEmpty())
        return 0.0f;
    const auto& layout = layoutOf (text);
    return layout.xOffsets.empty() ? 0.0f : layout.xOffsets.back();
}

bool COpenGLText::drawText (float x, float y, const juce::String& text, float scale,
                            bool centreVertically, bool alignRight, bool inverse)
{
    if (glyphs == nullptr || text.isEmpty())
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
    const auto drawGlyph = [] (const GlyphAtlas::Glyph& glyph, float left)
    {
        glTexCoord2f (glyph.left, glyph.bottom); glVertex3f (left, 0.0f, glyphDepth);
        glTexCoord2f (glyph.right, glyph.bottom); glVertex3f (left + glyph.cellWidth, 0.0f, glyphDepth);
        glTexCoord2f (glyph.right, glyph.top); glVertex3f (left + glyph.cellWidth, glyph.cellHeight, glyphDepth);
        glTexCoord2f (glyph.left, glyph.top); glVertex3f (left, glyph.cellHeight, glyphDepth);
    };
    // Code 255 is in the atlas but ends a string, as every code outside it does.
    const auto glyphFor = [this] (int code) { return code < GlyphAtlas::firstCode + GlyphAtlas::codeCount - 1 ? glyphs->find (code) : nullptr; };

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
