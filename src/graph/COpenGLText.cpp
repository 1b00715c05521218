/*
 * Draws lines of text from one glyph texture with fixed-function OpenGL. load() must come first,
 * since without glyphs nothing is measured or drawn. drawText() fetches the cached layout, sets
 * the text state, places a viewport box for the line, emits its quads and puts the state back.
 * Between beginRun() and endRun() that state is set and put back once, while runScaled and
 * runBlend remember what the previous line left.
 */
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
    // No GL call is made here: the texture is deleted only by releaseTextures(), which needs the
    // context to be current.
    unload();
}

void COpenGLText::unload()
{
    // Layouts hold offsets measured with the current atlas, so they must go with it.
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

    // Emptying the cache ends the references handed out earlier, so a returned layout may be used
    // only until the next layoutOf().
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

void COpenGLText::beginRun()
{
    // Runs don't nest: a second beginRun() is ignored and the first endRun() closes the run.
    if (glyphs == nullptr || inRun)
        return;
    inRun = true;
    enterTextState();
}

void COpenGLText::endRun()
{
    if (! inRun)
        return;
    leaveTextState();
    inRun = false;
}

void COpenGLText::enterTextState()
{
    runScaled = false;
    runBlend = 0;
    glGetIntegerv (GL_VIEWPORT, savedViewport);
    glMatrixMode (GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The projection matches the box that placeLine() sets, 500 by fontHeight + 2, so for a whole
    // font height one unit is one pixel.
    glOrtho (0.0, lineBoxWidth, 0.0, fontHeight + 2.0f, -500.0, 500.0);
    glMatrixMode (GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // This group holds the blend switch and the blend function, so glPopAttrib() also undoes what
    // placeLine() changes.
    glPushAttrib (GL_COLOR_BUFFER_BIT);
    glShadeModel (GL_SMOOTH);
    if (blending)
        glEnable (GL_BLEND);
    glEnable (GL_TEXTURE_2D);
    glBindTexture (GL_TEXTURE_2D, atlas);
}

void COpenGLText::leaveTextState()
{
    glBindTexture (GL_TEXTURE_2D, 0);
    glDisable (GL_TEXTURE_2D);
    glPopAttrib();
    glShadeModel (GL_FLAT);
    glViewport (savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    glMatrixMode (GL_PROJECTION);
    glPopMatrix();
    glMatrixMode (GL_MODELVIEW);
    glPopMatrix();
}

void COpenGLText::placeLine (int left, int baseY, float scale, bool inverse)
{
    const float h = fontHeight + 2.0f;
    glViewport (left, baseY, lineBoxWidth, (int) h);
    // Scales about the right edge at mid-height: at scale 2, x 400 moves to 500 + 2 * (400 - 500)
    // = 300 while 500 stays. The z factor of 0 puts the quads at depth 0, still inside the -500 to
    // 500 range.
    if (scale != 0.0f)
    {
        glLoadIdentity();
        glTranslatef ((float) lineBoxWidth, h / 2.0f, 0.0f);
        glScalef (scale, scale, 0.0f);
        glTranslatef (-(float) lineBoxWidth, -h / 2.0f, 0.0f);
        runScaled = true;
    }
    else if (runScaled)
    {
        glLoadIdentity();
        runScaled = false;
    }
    if (! blending)
        return;
    // With white, a fully covered pixel becomes 1 minus what was there, so 0.2 turns into 0.8, and
    // an empty one is kept. The current colour stays white afterwards.
    if (inverse || inverseMode)
    {
        glColor4f (1.0f, 1.0f, 1.0f, 1.0f);
        if (runBlend != 2)
            glBlendFunc (GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR);
        runBlend = 2;
    }
    else
    {
        // The glyph images are premultiplied; the surface's alpha is 1 where drawn.
        if (runBlend != 1)
            glBlendFunc (GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        runBlend = 1;
    }
}

bool COpenGLText::emitGlyphs (const TextLayout& layout, bool alignRight)
{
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
            // The first code without a glyph ends the line; quads already emitted stay, so
            // left-aligned text keeps its start and right-aligned text its end.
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
        // Walks back from the right edge by each glyph's advance, the gap between neighbouring
        // offsets: offsets 0, 8, 15 put the last glyph at 493 and the first at 485.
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
    return complete;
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
    // Right-aligned text ends at the box's right edge, so the box starts 500 further left: x 640
    // gives 140.
    const int left = alignRight ? (int) ((float) (int) x - (float) lineBoxWidth) : (int) x;

    if (inRun)
    {
        placeLine (left, baseY, scale, inverse);
        return emitGlyphs (layout, alignRight);
    }
    enterTextState();
    placeLine (left, baseY, scale, inverse);
    const bool complete = emitGlyphs (layout, alignRight);
    leaveTextState();
    return complete;
}
