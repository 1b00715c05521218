/*
 * Draws one immediate-mode quad from the origin of the current matrices.
 */
#include "graph/GLFill.h"

#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

void fillRectangle (float width, float height, const CColorF& colour)
{
    // True only if blending was on at entry, so a caller that had it off keeps it off.
    const bool unblended = colour.alpha >= 1.0f && glIsEnabled (GL_BLEND);
    if (unblended)
        glDisable (GL_BLEND);
    glColor4f (colour.red, colour.green, colour.blue, colour.alpha);
    glBegin (GL_QUADS);
    glVertex2f (0.0f, 0.0f);
    glVertex2f (width, 0.0f);
    glVertex2f (width, height);
    glVertex2f (0.0f, height);
    glEnd();
    if (unblended)
        glEnable (GL_BLEND);
}
