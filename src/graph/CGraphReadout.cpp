#include "graph/CGraphReadout.h"

#include "graph/GLTransform.h"

#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

CGraphReadout::CGraphReadout()
{
    setHeight (34.0f);
}

void CGraphReadout::paint()
{
    const float s = displayScale;
    const float w = getWidth() * s, h = getHeight() * s;
    if (w <= 0.0f || h <= 0.0f)
        return;
    GLTransform transform;
    transform.setOrtho (getX() * s, getY() * s, w, h, 0.0, w, 0.0, h);
    transform.apply();
    glDisable (GL_DEPTH_TEST);
    glColor4f (backgroundColour.red, backgroundColour.green, backgroundColour.blue, backgroundColour.alpha);
    glBegin (GL_QUADS);
    glVertex2f (0.0f, 0.0f); glVertex2f (w, 0.0f); glVertex2f (w, h); glVertex2f (0.0f, h);
    glEnd();
    glColor4f (borderColour.red, borderColour.green, borderColour.blue, borderColour.alpha);
    glLineWidth (s);
    glBegin (GL_LINE_LOOP);
    glVertex2f (0.5f, 0.5f); glVertex2f (w - 0.5f, 0.5f); glVertex2f (w - 0.5f, h - 0.5f); glVertex2f (0.5f, h - 0.5f);
    glEnd();
}
