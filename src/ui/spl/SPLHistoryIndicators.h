#pragma once

#include "ui/spl/OpenGLPath.h"

namespace SPLHistory
{
/** Marker lines across the plot, each with a dot of 4 pixels radius whose top touches the plot's
    top edge (overloads, Leq resets). The plot's size in pixels is taken when the first marker is
    added, so that the dots stay round. */
class Indicators : public juce::OpenGLRenderer
{
public:
    void newOpenGLContextCreated() override;
    /** Render thread: draws once a marker exists. */
    void renderOpenGL() override;
    void openGLContextClosing() override;

    void setShader (OpenGL::IShader* shader);
    void setColour (juce::Colour colour);
    /** A marker at x (0..1) in a plot of that many pixels. */
    void add (float x, int plotWidth, int plotHeight);
    int getNumMarkers() const { return count.load(); }
    void clear();

private:
    OpenGL::Path lines, dots;
    std::atomic<int> count { 0 };
    int width = 0, height = 0;
};
}
