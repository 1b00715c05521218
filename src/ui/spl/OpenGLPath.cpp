/*
 * Collects points, line pairs and ellipse fans in client memory and draws them in one colour. The
 * editing methods change the vectors under the lock and raise dirty; the next renderOpenGL uploads
 * the vectors and draws lines first, then fans. Both index lists point into one shared vertex
 * list, so its order ties them together and truncate can cut all three from the end.
 */
#include "ui/spl/OpenGLPath.h"

using namespace juce::gl;

namespace OpenGL
{
void Path::setShader (IShader* newShader)
{
    const juce::ScopedLock sl (lock);
    shader = newShader;
}

void Path::setScale (float newScale)
{
    const juce::ScopedLock sl (lock);
    scale = newScale;
}

void Path::setColour (juce::Colour newColour)
{
    const juce::ScopedLock sl (lock);
    // The colour reaches the shader anew on every frame, so changing it needs no upload.
    colour = newColour;
}

juce::Colour Path::getColour() const
{
    const juce::ScopedLock sl (lock);
    return colour;
}

bool Path::isEmpty() const
{
    const juce::ScopedLock sl (lock);
    // Indices come in pairs or in groups of 101, so a lone starting point still counts as empty.
    return lineIndices.size() <= 1 && fanIndices.size() <= 1;
}

int Path::getNumVertices() const
{
    const juce::ScopedLock sl (lock);
    return (int) vertices.size();
}

std::vector<Vertex> Path::getVertices() const
{
    const juce::ScopedLock sl (lock);
    return vertices;
}

void Path::appendVertex (float x, float y)
{
    vertices.push_back ({ x, y, 1.0f, 0.0f, 0.0f });
}

void Path::startNewSubPath (float x, float y)
{
    const juce::ScopedLock sl (lock);
    // The point gets no index pair, which leaves the gap between the previous line and the next.
    appendVertex (x, y);
    dirty = true;
}

void Path::lineTo (float x, float y)
{
    const juce::ScopedLock sl (lock);
    appendVertex (x, y);
    const auto last = (GLuint) vertices.size() - 1;
    // Joins the two newest vertices: a start and two lines give the indices 0, 1, 1, 2. On an
    // empty path the point only becomes a start. After an ellipse the line would begin at the last
    // rim point unless a new sub-path is started first.
    if (last > 0)
    {
        lineIndices.push_back (last - 1);
        lineIndices.push_back (last);
    }
    dirty = true;
}

void Path::addEllipse (float cx, float cy, float rx, float ry)
{
    const juce::ScopedLock sl (lock);
    const auto centre = (GLuint) vertices.size();
    appendVertex (cx, cy);
    // The rim by repeated rotation (one cosine and sine for every step). Its 100 vertices span
    // the full turn in 99 steps, the last on the first, so that the fan closes: 100 steps of
    // 2 pi / 100 would leave the wedge between the last vertex and the first unfilled.
    const double step = juce::MathConstants<double>::twoPi / 99.0;
    const double c = std::cos (step), s = std::sin (step);
    double dx = 1.0, dy = 0.0;
    for (int k = 0; k < 100; ++k)
    {
        appendVertex (cx + rx * (float) dx, cy + ry * (float) dy);
        // Both new coordinates need the old dx, so it is replaced last.
        const double nextX = dx * c - dy * s;
        dy = dx * s + dy * c;
        dx = nextX;
    }
    for (GLuint k = 0; k < (GLuint) verticesPerEllipse; ++k)
        fanIndices.push_back (centre + k);
    dirty = true;
}

void Path::clear()
{
    const juce::ScopedLock sl (lock);
    vertices.clear();
    lineIndices.clear();
    fanIndices.clear();
    dirty = true;
}

void Path::truncate (int numVertices)
{
    const juce::ScopedLock sl (lock);
    if (numVertices >= (int) vertices.size())
        return;
    const auto kept = (GLuint) juce::jmax (0, numVertices);
    vertices.resize (kept);
    // Indices are appended in vertex order: the ones that reach past the cut are at the end.
    while (! lineIndices.empty() && lineIndices.back() >= kept)
        lineIndices.resize (lineIndices.size() - 2);
    // An ellipse that is cut anywhere loses its whole group: with its centre at vertex 3 its
    // indices run from 3 to 103, and keeping 50 vertices removes all 101.
    while (! fanIndices.empty() && fanIndices.back() >= kept)
        fanIndices.resize (fanIndices.size() - (size_t) verticesPerEllipse);
    dirty = true;
}

void Path::releaseBuffers()
{
    const juce::ScopedLock sl (lock);
    for (auto* name : { &vertexBuffer, &lineBuffer, &fanBuffer })
        if (*name != 0)
        {
            // No GL call is made here, so this needs no current context; the names wait for
            // openGLContextClosing.
            pendingDeletions.push_back (*name);
            *name = 0;
        }
    dirty = true;
}

void Path::openGLContextClosing()
{
    // Queues the live names first, so that one call deletes them together with those released
    // earlier.
    releaseBuffers();
    const juce::ScopedLock sl (lock);
    if (! pendingDeletions.empty())
        glDeleteBuffers ((GLsizei) pendingDeletions.size(), pendingDeletions.data());
    pendingDeletions.clear();
}

void Path::renderOpenGL()
{
    // Render thread.
    const juce::ScopedLock sl (lock);
    if (shader == nullptr || vertices.size() < 2)
        return;

    if (dirty)
    {
        uploadVertices (vertexBuffer, vertices);
        if (! lineIndices.empty())
            uploadIndices (lineBuffer, lineIndices);
        if (! fanIndices.empty())
            uploadIndices (fanBuffer, fanIndices);
        dirty = false;
    }

    shader->setColour (colour);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    shader->enableAttributes();
    if (! lineIndices.empty())
    {
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, lineBuffer);
        glDrawElements (GL_LINES, (GLsizei) lineIndices.size(), GL_UNSIGNED_INT, nullptr);
    }
    if (! fanIndices.empty())
    {
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, fanBuffer);
        // One draw call per ellipse, since a single fan would join them all to the first centre.
        // The offset is in bytes: the second group starts at 101 * 4 = 404.
        for (size_t group = 0; group * verticesPerEllipse < fanIndices.size(); ++group)
            glDrawElements (GL_TRIANGLE_FAN, verticesPerEllipse, GL_UNSIGNED_INT,
                            (const void*) (group * verticesPerEllipse * sizeof (GLuint)));
    }
    shader->disableAttributes();
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}
}
