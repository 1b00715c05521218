/*
 * Builds marker lines and their dots as two paths in unit coordinates, with y = 1 at the top, and
 * forwards context, shader and colour calls to both. The atomic count lets the render thread skip
 * drawing while there are no markers.
 */
#include "ui/spl/SPLHistoryIndicators.h"

namespace SPLHistory
{
void Indicators::newOpenGLContextCreated()
{
    lines.newOpenGLContextCreated();
    dots.newOpenGLContextCreated();
}

void Indicators::renderOpenGL()
{
    // Render thread.
    if (count.load() == 0)
        return;
    lines.renderOpenGL();
    dots.renderOpenGL();
}

void Indicators::openGLContextClosing()
{
    lines.openGLContextClosing();
    dots.openGLContextClosing();
}

void Indicators::setShader (OpenGL::IShader* shader)
{
    lines.setShader (shader);
    dots.setShader (shader);
}

void Indicators::setColour (juce::Colour colour)
{
    lines.setColour (colour);
    dots.setColour (colour);
}

void Indicators::add (float x, int plotWidth, int plotHeight)
{
    if (count.load() == 0)
    {
        // At least 1, since add divides by both.
        width = juce::jmax (1, plotWidth);
        height = juce::jmax (1, plotHeight);
    }
    lines.startNewSubPath (x, 0.0f);
    lines.lineTo (x, 1.0f);
    // In an 800 x 400 plot the radii are 0.005 and 0.01 and the centre lies at y = 0.99, so the
    // top reaches 1.
    dots.addEllipse (x, 1.0f - 4.0f / (float) height, 4.0f / (float) width, 4.0f / (float) height);
    ++count;
}

void Indicators::clear()
{
    lines.clear();
    dots.clear();
    count = 0;
    width = height = 0;
}
}
