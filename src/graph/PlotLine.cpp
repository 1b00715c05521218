#include "graph/PlotLine.h"

#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

void PlotLine::begin (float pixelWidth)
{
    vertices.clear();
    stripStarts.clear();
    stripOpen = false;
    pixel = pixelWidth;
    anyEmitted = false;
    pending = false;
}

bool PlotLine::flush (Point& emitted)
{
    return pending && emit (emitted);
}

bool PlotLine::emit (Point& emitted)
{
    if (! stripOpen)
    {
        stripStarts.push_back ((int) vertices.size() / 2);
        stripOpen = true;
    }
    vertices.push_back (pendingX);
    vertices.push_back (maxY);
    if (minY != maxY)
    {
        vertices.push_back (pendingX);
        vertices.push_back (minY);
    }
    emitted = { maxIndex, pendingX, maxY };
    lastEmittedX = pendingX;
    anyEmitted = true;
    pending = false;
    return true;
}

void PlotLine::breakStrip()
{
    // The next strip starts afresh: its x may begin left of this one's end.
    stripOpen = false;
    anyEmitted = false;
}

void PlotLine::addVertex (float x, float y)
{
    if (! stripOpen)
    {
        stripStarts.push_back ((int) vertices.size() / 2);
        stripOpen = true;
    }
    vertices.push_back (x);
    vertices.push_back (y);
}

void PlotLine::draw (unsigned int mode) const
{
    if (vertices.empty())
        return;
    glEnableClientState (GL_VERTEX_ARRAY);
    glVertexPointer (2, GL_FLOAT, 0, vertices.data());
    const int total = (int) vertices.size() / 2;
    for (size_t s = 0; s < stripStarts.size(); ++s)
    {
        const int first = stripStarts[s];
        const int end = s + 1 < stripStarts.size() ? stripStarts[s + 1] : total;
        if (end > first)
            glDrawArrays (mode, first, end - first);
    }
    glDisableClientState (GL_VERTEX_ARRAY);
}
