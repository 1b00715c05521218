/*
 * Draws a bordered strip with a row of coloured texts, centred as a group across its width.
 * Painting first measures each item that has a renderer and a text, lets layoutColumns turn the
 * widths into right edges, and then draws the texts at those edges. Painting uses up the items:
 * the list is empty afterwards, even if the strip had no size, so it must be filled again before
 * each call.
 */
#include "graph/CGraphReadout.h"

#include "graph/COpenGLText.h"
#include "graph/GLFill.h"
#include "graph/GLTransform.h"

#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

namespace
{
// Space between columns, and kept free at the strip's ends, in pixels.
constexpr float columnGap = 20.0f;
}

CGraphReadout::CGraphReadout()
{
    setHeight (34.0f);
}

// A factor of 0 means the columns fit unscaled. For w = 420, slots of 100 and 100 give edges 200
// and 300; slots of 300 and 500 exceed the available 400, so the factor is 0.5 and the edges are
// 150 and 400.
std::vector<float> CGraphReadout::layoutColumns (const std::vector<float>& slotWidths, float w, float& factor)
{
    float total = 0.0f;
    for (float slot : slotWidths)
        total += slot;
    const float available = w - columnGap;
    factor = 0.0f;
    if (total > available && total > 0.0f)
    {
        factor = available / total;
        total = available;
    }
    float x = available / 2.0f - total / 2.0f;
    std::vector<float> rightEdges;
    rightEdges.reserve (slotWidths.size());
    for (float slot : slotWidths)
    {
        x += factor != 0.0f ? slot * factor : slot;
        rightEdges.push_back (x);
    }
    return rightEdges;
}

void CGraphReadout::paint (Items& items)
{
    const float s = displayScale;
    const float w = getWidth() * s, h = getHeight() * s;
    if (w > 0.0f && h > 0.0f)
    {
        GLTransform transform;
        transform.setOrtho (getX() * s, getY() * s, w, h, 0.0, w, 0.0, h);
        transform.apply();
        fillRectangle (w, h, backgroundColour);
        glColor4f (borderColour.red, borderColour.green, borderColour.blue, borderColour.alpha);
        glLineWidth (s);
        glBegin (GL_LINE_LOOP);
        glVertex2f (0.5f, 0.5f); glVertex2f (w - 0.5f, 0.5f); glVertex2f (w - 0.5f, h - 0.5f); glVertex2f (0.5f, h - 0.5f);
        glEnd();

        // Texts are placed in window pixels.
        slots.clear();
        float fontHeight = -1.0f;
        for (const auto& item : items)
            if (item->renderer != nullptr && item->text.isNotEmpty())
            {
                slots.push_back (item->renderer->getTextWidth (item->widthSample) + columnGap);
                // The first drawn item's font sets the baseline for the whole row.
                if (fontHeight < 0.0f)
                    fontHeight = item->renderer->getFontHeight();
            }
        float factor = 0.0f;
        const auto rightEdges = layoutColumns (slots, w, factor);
        const float left = getX() * s;
        const float baseline = getY() * s + h / 2.0f - fontHeight / 2.0f - s;
        size_t column = 0;
        COpenGLText* running = nullptr;
        // The filter must match the measuring loop's, since column advances only for drawn items.
        for (const auto& item : items)
            if (item->renderer != nullptr && item->text.isNotEmpty())
            {
                // Neighbouring items with the same renderer share one run; a change of renderer
                // closes the old run before opening the next.
                if (item->renderer != running)
                {
                    if (running != nullptr)
                        running->endRun();
                    running = item->renderer;
                    running->beginRun();
                }
                glColor4f (item->colour.red, item->colour.green, item->colour.blue, item->colour.alpha);
                item->renderer->drawText (left + rightEdges[column++], baseline, item->text, factor, false, true);
            }
        if (running != nullptr)
            running->endRun();
    }
    items.clear();
}
