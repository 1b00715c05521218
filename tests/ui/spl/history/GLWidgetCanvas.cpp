/*
 * Renders objects off the message thread and hands the finished frame back to a waiting test.
 * capture stores the size, asks for a repaint and runs the message loop until the frame counter
 * rises; renderOpenGL draws under the lock, stores the image and then raises the counter. The lock
 * guards the objects, hooks, shader and image, which both threads use.
 */
#include "GLWidgetCanvas.h"

#include "GraphTestWindow.h"
#include "TestSupport.h"

using namespace juce::gl;

namespace vantor::test
{
GLWidgetCanvas::GLWidgetCanvas()
{
    context.setRenderer (this);
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (false);
    context.attachTo (*this);
}

GLWidgetCanvas::~GLWidgetCanvas()
{
    // Detaching first lets openGLContextClosing run while the lock, objects and shader still
    // exist.
    context.detach();
}

void GLWidgetCanvas::setObjects (std::vector<juce::OpenGLRenderer*> newObjects)
{
    const juce::ScopedLock sl (lock);
    objects = std::move (newObjects);
}

void GLWidgetCanvas::setShaderSetter (std::function<void (OpenGL::IShader*)> setter)
{
    const juce::ScopedLock sl (lock);
    shaderSetter = std::move (setter);
}

void GLWidgetCanvas::setAfterRender (std::function<void()> hook)
{
    const juce::ScopedLock sl (lock);
    afterRender = std::move (hook);
}

juce::Image GLWidgetCanvas::capture (int timeoutMs)
{
    width = getWidth();
    height = getHeight();
    // Read before the repaint is requested, or a quick frame could be counted already and the wait
    // would time out.
    const int before = frames.load();
    context.triggerRepaint();
    if (! runMessageLoopUntil ([&] { return frames.load() > before; }, timeoutMs))
        return {};
    const juce::ScopedLock sl (lock);
    return captured;
}

void GLWidgetCanvas::newOpenGLContextCreated()
{
    const juce::ScopedLock sl (lock);
    shader = std::make_unique<OpenGL::Shader> (context);
}

void GLWidgetCanvas::openGLContextClosing()
{
    const juce::ScopedLock sl (lock);
    for (auto* object : objects)
        object->openGLContextClosing();
    shader.reset();
}

void GLWidgetCanvas::renderOpenGL()
{
    const juce::ScopedLock sl (lock);
    const int w = width.load(), h = height.load();
    // Returning here leaves the counter alone, so capture keeps waiting and never takes a skipped
    // frame for a new one.
    if (w <= 0 || h <= 0 || shader == nullptr)
        return;
    glViewport (0, 0, w, h);
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable (GL_LINE_SMOOTH);
    glLineWidth (1.0f);
    shader->use();
    shader->setModelMatrix (OpenGL::Shader::unitSquareToViewport);
    shader->setReadTexture (false);
    for (auto* object : objects)
    {
        if (shaderSetter)
            shaderSetter (shader.get());
        object->renderOpenGL();
    }
    if (afterRender)
        afterRender();

    captured = readFramebuffer (w, h);
    ++frames;
}
}
