#pragma once

#include "graph/CGraphPlot.h"
#include "graph/COpenGLText.h"

#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <vector>

namespace vantor::test
{
/** A top-level window (no window manager: the X window itself, named by its title) holding
    one content component that fills it; 1600 x 1000 at the screen's top left by default. */
class GraphTestWindow
{
public:
    GraphTestWindow (const juce::String& title, std::unique_ptr<juce::Component> content, int width = 1600, int height = 1000);
    ~GraphTestWindow();

    juce::Component& getContent() { return *content; }
    /** The top-level component (the one with the X window). */
    juce::Component& getWindow();
    juce::String getTitle() const { return title; }

private:
    class Holder;
    juce::String title;
    std::unique_ptr<Holder> holder;
    std::unique_ptr<juce::Component> content;
};

/** A component that owns an OpenGL context (the default, legacy profile) and renders the
    plots given to it, stacked top to bottom by their height shares, each with its own trace
    list; readouts of the last frame are kept per plot. The label and plot-text renderers
    are the graph's fonts (13 and 15 pixels). Frames are drawn on request (requestFrame), and
    capture() reads the drawn frame back with glReadPixels into an image (y down). */
class PlotCanvas : public juce::Component, private juce::OpenGLRenderer
{
public:
    struct Entry
    {
        CGraphPlot* plot = nullptr;
        CGraphPlot::TraceList traces;
        CGraphPlot::CurveList curves;
        bool withCurves = false;
        std::vector<CursorRecord> readouts;
    };

    PlotCanvas();
    ~PlotCanvas() override;

    /** Adds a plot (not owned); plots are laid out again. Message thread. */
    void addPlot (CGraphPlot& plot, CGraphPlot::TraceList traces = {});
    /** Runs the change under the canvas lock, so that no frame sees half of it. */
    void withLock (const std::function<void (std::vector<Entry>&)>& change);
    /** The mouse position handed to every plot, GL window pixels (y up); -1 for none. */
    void setMouse (float x, float y);

    /** Renders a frame and waits for it; false when none came within the time. */
    bool renderFrame (int timeoutMs = 20000);
    /** Renders a frame and reads it back (the canvas's pixels, y down). */
    juce::Image capture (int timeoutMs = 20000);
    int getFrameCount() const { return frames.load(); }

    void resized() override;

    juce::OpenGLContext& getContext() { return context; }

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void renderPlots();
    void layoutPlots();

    juce::OpenGLContext context;
    juce::CriticalSection lock;
    std::vector<Entry> entries;
    COpenGLText labelText, plotText;
    // The graph's fonts (labels 13 px plain, plot texts 15 px bold), made here on the message thread.
    const std::shared_ptr<const GlyphAtlas> labelGlyphs = GlyphAtlas::make (juce::Font (13.0f));
    const std::shared_ptr<const GlyphAtlas> plotGlyphs = GlyphAtlas::make (juce::Font (15.0f, juce::Font::bold));
    float mouseX = -1.0f, mouseY = -1.0f;
    std::atomic<int> frames { 0 };
    std::atomic<bool> captureWanted { false };
    juce::Image captured;
    int width = 0, height = 0;
};

/** Render thread: waits for the frame and reads the viewport's pixels back (y down, opaque). */
juce::Image readFramebuffer (int width, int height);

/** Saves the image as "<name>.png" in build/artefacts/<suite>/; returns the file. */
juce::File saveArtefact (const juce::Image& image, const juce::String& suite, const juce::String& name);

/** The whole screen as the X server shows it (ImageMagick's import of the root window). */
juce::Image captureScreen();

/** Runs xdotool with the arguments (no shell) and returns its output; empty when it failed or
    ran over the time. */
juce::String xdotool (const juce::StringArray& arguments, int timeoutMs = 15000);

/** Colours of a pixel as read back. */
bool isColour (juce::Colour pixel, juce::Colour wanted, int tolerance = 40);
/** How many pixels of the image's area are of that colour within the tolerance (isColour). */
int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour wanted, int tolerance = 40);

/** How much of the colour a pixel shows over the background (0 .. 1) when it is a blend of
    the two (smoothed line edges), 0 when it is something else. */
float coverageOf (juce::Colour pixel, juce::Colour colour, juce::Colour background);

/** The item components of the popup menu open now (the top modal component), top to bottom;
    empty when no menu is open. */
juce::Array<juce::Component*> openMenuItems();

/** A pixel of a trace of that colour on the plot background (colour 514 of the dark scheme):
    at least half covered. */
bool isTracePixel (juce::Colour pixel, juce::Colour colour);
}
