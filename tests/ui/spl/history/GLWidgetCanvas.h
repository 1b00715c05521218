#pragma once

#include "ui/spl/OpenGLShader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vantor::test
{
/** A component with its own OpenGL context (the default, legacy profile) that draws the given
    objects with one shader and the plot's model matrix, on a black background, line smoothing
    off, and reads each frame back with glReadPixels (y down). A hook runs on the render thread
    after the objects drew. */
class GLWidgetCanvas : public juce::Component, private juce::OpenGLRenderer
{
public:
    GLWidgetCanvas();
    ~GLWidgetCanvas() override;

    /** Not owned; drawn in order. Message thread, before or between frames. */
    void setObjects (std::vector<juce::OpenGLRenderer*> objects);
    /** Shader handed to each object as it is drawn. */
    void setShaderSetter (std::function<void (OpenGL::IShader*)> setter);
    void setAfterRender (std::function<void()> hook);

    /** Renders a frame and reads it back; invalid when no frame came. */
    juce::Image capture (int timeoutMs = 20000);

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    juce::OpenGLContext context;
    juce::CriticalSection lock;
    std::unique_ptr<OpenGL::Shader> shader;
    std::vector<juce::OpenGLRenderer*> objects;
    std::function<void (OpenGL::IShader*)> shaderSetter;
    std::function<void()> afterRender;
    std::atomic<int> frames { 0 };
    juce::Image captured;
    std::atomic<int> width { 0 }, height { 0 };
};
}
