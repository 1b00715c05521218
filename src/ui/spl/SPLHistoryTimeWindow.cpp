/*
 * Shades the parts of the plot outside a span from start to end, both fractions of the width, and
 * lets the mouse move either edge or the whole span. Changes to the span go through
 * rebuildGeometry(), which only prepares the vertices and sets dirty; the next renderOpenGL()
 * uploads them, as that needs the current context. The lock guards the state that the mouse and
 * the render thread share. openGLContextClosing() frees the buffers, and a later context gets them
 * filled again.
 */
#include "ui/spl/SPLHistoryTimeWindow.h"

#include "ui/spl/OpenGLShader.h"

#include <algorithm>

using namespace juce::gl;

namespace SPLHistory
{
namespace
{
// Two triangles per shaded side; entries 4 and 5 (and 10 and 11) are the span's edge.
const std::vector<GLuint> indices { 0, 3, 2, 0, 1, 2, 4, 7, 6, 4, 5, 6 };
}

TimeWindow::TimeWindow()
{
    const juce::ScopedLock sl (lock);
    rebuildGeometry();
}

TimeWindow::~TimeWindow()
{
    attachTo (nullptr);
}

void TimeWindow::setListener (Listener* newListener)
{
    const juce::ScopedLock sl (lock);
    listener = newListener;
}

// Both sizes are fractions of the plot, like start and end. If either is zero, the handles are not
// drawn.
void TimeWindow::setHandleSize (float width, float height)
{
    const juce::ScopedLock sl (lock);
    handleWidth = width;
    handleHeight = height;
    rebuildGeometry();
}

void TimeWindow::attachTo (juce::Component* component)
{
    const juce::ScopedLock sl (lock);
    if (attached != nullptr)
        attached->removeMouseListener (this);
    attached = component;
    if (attached != nullptr)
        attached->addMouseListener (this, false);
}

// The end is never reported before the start: after setRange (0.6, 0.4) this gives (0.6, 0.6).
std::pair<float, float> TimeWindow::getRange() const
{
    const juce::ScopedLock sl (lock);
    return { start, std::max (start, end) };
}

// Takes the values as they are and does not tell the listener; mouseDrag() does that for its own
// changes.
void TimeWindow::setRange (float newStart, float newEnd)
{
    const juce::ScopedLock sl (lock);
    start = newStart;
    end = newEnd;
    rebuildGeometry();
}

void TimeWindow::setShader (OpenGL::IShader* newShader)
{
    const juce::ScopedLock sl (lock);
    shader = newShader;
    for (auto& handle : handles)
        handle.setShader (newShader);
}

int TimeWindow::getDragMode() const
{
    const juce::ScopedLock sl (lock);
    return dragMode;
}

void TimeWindow::rebuildGeometry()
{
    // Vertices 0 to 3 are the corners of the left side, 4 to 7 those of the right side. 1 and 2
    // must stay on start, and 5 and 6 on end, because the index list draws the edge lines between
    // them.
    vertices = { { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f }, { start, 0.0f, 1.0f, 0.0f, 0.0f },
                 { start, 1.0f, 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 1.0f, 0.0f, 0.0f },
                 { 1.0f, 0.0f, 1.0f, 0.0f, 0.0f }, { end, 0.0f, 1.0f, 0.0f, 0.0f },
                 { end, 1.0f, 1.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f } };
    dirty = true;
    // Each handle stands on its edge, half a handle above the plot's bottom.
    const float half = handleWidth / 2.0f;
    // With start 0.25, a handle 0.02 wide and 0.1 high reaches from 0.24 to 0.26 across and from
    // 0.05 to 0.15 up.
    handles[0].setBounds (start - half, 1.5f * handleHeight, start + half, 0.5f * handleHeight);
    handles[1].setBounds (end - half, 1.5f * handleHeight, end + half, 0.5f * handleHeight);
}

void TimeWindow::newOpenGLContextCreated()
{
    const juce::ScopedLock sl (lock);
    dirty = true;
    for (auto& handle : handles)
        handle.newOpenGLContextCreated();
}

void TimeWindow::renderOpenGL()
{
    // Render thread.
    const juce::ScopedLock sl (lock);
    // Leaves before the upload, so dirty stays set until there is a shader to draw with.
    if (shader == nullptr)
        return;

    if (dirty)
    {
        OpenGL::uploadVertices (vertexBuffer, vertices);
        OpenGL::uploadIndices (indexBuffer, indices);
        dirty = false;
    }

    float scale = 1.0f;
    if (auto* context = juce::OpenGLContext::getCurrentContext())
        scale = (float) context->getRenderingScale();
    // Keeps the edge lines one logical pixel wide on scaled displays.
    glLineWidth (scale);

    shader->setModelMatrix (OpenGL::Shader::unitSquareToViewport);
    shader->setReadTexture (false);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    shader->enableAttributes();
    const auto shade = juce::Colour::fromHSV (0.5f, 0.5f, 0.5f, 0.3f);
    // With an index buffer bound, the last argument is an offset in bytes: entry 6 starts at 24,
    // and its edge at entry 10 starts at 40.
    const auto drawSide = [this, shade] (int firstEntry)
    {
        shader->setColour (shade);
        glDrawElements (GL_TRIANGLES, 6, GL_UNSIGNED_INT, (const void*) (sizeof (GLuint) * (size_t) firstEntry));
        shader->setColour (shade.withAlpha (0.7f));
        glDrawElements (GL_LINES, 2, GL_UNSIGNED_INT, (const void*) (sizeof (GLuint) * (size_t) (firstEntry + 4)));
    };
    // A side without width is left out together with its edge line, so the full range 0 to 1 shows
    // only the handles.
    if (start > 0.0f)
        drawSide (0);
    if (end < 1.0f)
        drawSide (6);
    shader->disableAttributes();
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);

    if (handleWidth > 0.0f && handleHeight > 0.0f)
        for (auto& handle : handles)
            handle.renderOpenGL();
}

void TimeWindow::openGLContextClosing()
{
    const juce::ScopedLock sl (lock);
    for (auto& handle : handles)
        handle.openGLContextClosing();
    // Zeroed names keep a second closing from deleting the buffers again.
    for (auto* name : { &vertexBuffer, &indexBuffer })
        if (*name != 0)
        {
            glDeleteBuffers (1, name);
            *name = 0;
        }
    dirty = true;
}

// Not limited to 0..1, since a drag can leave the component; mouseDrag() limits the movement
// instead.
float TimeWindow::fractionOf (const juce::MouseEvent& event) const
{
    const int width = attached != nullptr ? attached->getWidth() : 0;
    return width > 0 ? event.position.x / (float) width : 0.0f;
}

void TimeWindow::mouseDown (const juce::MouseEvent& event)
{
    const juce::ScopedLock sl (lock);
    const float f = fractionOf (event);
    const float half = handleWidth / 2.0f;
    if (f <= start - half)
        dragMode = 0;
    else if (f < start + half)
        dragMode = 1;
    else if (f < end - half)
        dragMode = 3;
    else if (f < end + half)
        dragMode = 2;
    else
        dragMode = 0;
    anchor = f;
}

void TimeWindow::mouseDrag (const juce::MouseEvent& event)
{
    Listener* toTell = nullptr;
    {
        const juce::ScopedLock sl (lock);
        if (dragMode == 0)
            return;

        float d = fractionOf (event) - anchor;
        // Together the two limits keep the span inside the plot: 0.25 to 0.75 dragged right by 0.4
        // moves by only 0.25, to 0.5 and 1.
        if (dragMode == 1 || dragMode == 3)
            d = std::max (d, -start);
        if (dragMode == 2 || dragMode == 3)
            d = std::min (d, 1.0f - end);

        // A dragged handle stops a handle's width short of the other one.
        if (dragMode == 1)
        {
            d = std::min (d, end - handleWidth - start);
            start += d;
        }
        else if (dragMode == 2)
        {
            d = std::max (d, start + handleWidth - end);
            end += d;
        }
        else
        {
            start += d;
            end += d;
        }

        if (d == 0.0f)
            return;
        // Moves by the applied distance, not the mouse's, so past a limit the span waits until the
        // pointer is back at the point where it was grabbed.
        anchor += d;
        rebuildGeometry();
        toTell = listener;
    }

    if (attached != nullptr)
        attached->repaint();
    // Called after the lock is released, so the listener may take locks that come before this one
    // in the plot's order.
    if (toTell != nullptr)
        toTell->timeWindowChanged();
}

void TimeWindow::mouseUp (const juce::MouseEvent&)
{
    const juce::ScopedLock sl (lock);
    dragMode = 0;
}

void TimeWindow::mouseMove (const juce::MouseEvent& event)
{
    auto cursor = juce::MouseCursor::NormalCursor;
    {
        const juce::ScopedLock sl (lock);
        const float f = fractionOf (event);
        const float half = handleWidth / 2.0f;
        // The handles come before the span, as in mouseDown(). The hand appears only if the span
        // has room to move.
        if (std::abs (f - start) < half || std::abs (f - end) < half)
            cursor = juce::MouseCursor::LeftRightResizeCursor;
        else if (f > start && f < end && (start > 0.0f || end < 1.0f))
            cursor = juce::MouseCursor::DraggingHandCursor;
    }
    if (attached != nullptr)
        attached->setMouseCursor (cursor);
}
}
