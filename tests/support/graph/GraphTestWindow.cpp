/*
 * Puts components and plots into real windows so that tests can draw them and examine the pixels.
 * A window shows the content it is given, while a canvas attaches an OpenGL context to itself and
 * stacks its plots from top to bottom. The message thread asks for a frame and waits for the frame
 * counter, which the render thread raises after drawing. Plots, mouse position, size and captured
 * image pass between the two threads under the canvas lock. The free functions read back, save and
 * classify pixels, drive xdotool and list open menu items.
 */
#include "GraphTestWindow.h"

#include "graph/PlotNotifications.h"

#include "TestSupport.h"
#include "XScreen.h"

#include <algorithm>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace juce::gl;

namespace vantor::test
{
/** The top-level component: named by the title (the X window's name), its content filling it. */
class GraphTestWindow::Holder : public juce::Component
{
public:
    void resized() override
    {
        if (auto* content = getChildComponent (0))
            content->setBounds (getLocalBounds());
    }
};

GraphTestWindow::GraphTestWindow (const juce::String& windowTitle, std::unique_ptr<juce::Component> ownedContent, int w, int h)
    : title (windowTitle), holder (std::make_unique<Holder>()), content (std::move (ownedContent))
{
    // The content keeps its own name (a graph is found by it); the window carries the title.
    holder->setName (title);
    // Added before the bounds are set, because Holder::resized() hands its size to the child it
    // finds.
    holder->addAndMakeVisible (*content);
    holder->setBounds (0, 0, w, h);
    holder->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    holder->setVisible (true);
    // The outcome is not checked: after five seconds the constructor returns even if the content
    // is not showing.
    runMessageLoopUntil ([this] { return content->isShowing(); }, 5000);
}

juce::Component& GraphTestWindow::getWindow()
{
    return *holder;
}

// The content is deleted before the holder that is its parent; a JUCE component removes itself
// from its parent when deleted.
GraphTestWindow::~GraphTestWindow()
{
    holder->removeFromDesktop();
    content.reset();
    holder.reset();
}

//==============================================================================
PlotCanvas::PlotCanvas()
{
    // JUCE wants the renderer and the painting mode set before the context is attached. With
    // component painting off, the framebuffer holds just what renderPlots() draws.
    context.setRenderer (this);
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (false);
    context.attachTo (*this);
}

PlotCanvas::~PlotCanvas()
{
    // Detaching stops the rendering and calls openGLContextClosing(), so it has to happen while
    // the members used there still exist.
    context.detach();
}

// The plot is kept by pointer and must live as long as its entry. Adding one shares out the height
// again among all plots.
void PlotCanvas::addPlot (CGraphPlot& plot, CGraphPlot::TraceList traces)
{
    const juce::ScopedLock sl (lock);
    entries.push_back ({ &plot, std::move (traces), {}, false, {} });
    plot.setShown (true);
    layoutPlots();
}

// No frame is drawn while the change runs, so it must not wait for one itself. The layout is not
// redone afterwards.
void PlotCanvas::withLock (const std::function<void (std::vector<Entry>&)>& change)
{
    const juce::ScopedLock sl (lock);
    change (entries);
}

void PlotCanvas::setMouse (float x, float y)
{
    const juce::ScopedLock sl (lock);
    mouseX = x;
    mouseY = y;
}

void PlotCanvas::resized()
{
    const juce::ScopedLock sl (lock);
    // The render thread uses these copies instead of asking the component for its size.
    width = getWidth();
    height = getHeight();
    layoutPlots();
}

// Expects the caller to hold the lock. The first plot is at the top, and y counts from the bottom
// as in OpenGL: with height 300 and shares 2 and 1, the plots get height 200 at y 100 and height
// 100 at y 0. If the shares add up to zero, the heights are zero.
void PlotCanvas::layoutPlots()
{
    float shares = 0.0f;
    for (const auto& entry : entries)
        shares += entry.plot->getHeightShare();
    float top = (float) height;
    for (const auto& entry : entries)
    {
        const float h = shares > 0.0f ? std::round ((float) height * entry.plot->getHeightShare() / shares) : 0.0f;
        entry.plot->setX (0.0f);
        entry.plot->setWidth ((float) width);
        entry.plot->setHeight (h);
        // Rounding can use up more than the height. Two equal plots in 101 pixels get 51 each,
        // which would put the second at -1, so it is held at 0.
        entry.plot->setY (juce::jmax (0.0f, top - h));
        top -= h;
    }
}

bool PlotCanvas::renderFrame (int timeoutMs)
{
    // Read before the repaint is requested, or a quick frame could be counted already and the wait
    // would miss it.
    const int before = frames.load();
    context.triggerRepaint();
    return runMessageLoopUntil ([&] { return frames.load() > before; }, timeoutMs);
}

juce::Image PlotCanvas::capture (int timeoutMs)
{
    // Set before the frame is requested, so that this frame takes the picture. A timeout gives a
    // null image.
    captureWanted = true;
    if (! renderFrame (timeoutMs))
        return {};
    const juce::ScopedLock sl (lock);
    return captured;
}

void PlotCanvas::newOpenGLContextCreated()
{
    // Runs with the context active, which loading textures needs; the closing callback is likewise
    // the last chance to release them.
    const juce::ScopedLock sl (lock);
    labelText.load (labelGlyphs);
    plotText.load (plotGlyphs);
}

void PlotCanvas::openGLContextClosing()
{
    const juce::ScopedLock sl (lock);
    labelText.releaseTextures();
    plotText.releaseTextures();
}

void PlotCanvas::renderOpenGL()
{
    renderPlots();
    // Plot-listener calls of the frame reach the message thread after the canvas lock.
    PlotNotifications::post();
}

void PlotCanvas::renderPlots()
{
    const juce::ScopedLock sl (lock);
    glShadeModel (GL_FLAT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable (GL_POINT_SMOOTH);
    glDisable (GL_LINE_SMOOTH);
    glViewport (0, 0, width, height);
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);

    for (auto& entry : entries)
    {
        entry.plot->setLabelTextRenderer (&labelText);
        entry.plot->setPlotTextRenderer (&plotText);
        // Emptied for each frame, so that the readouts describe this frame alone. Curves are
        // collected just for entries that ask for them.
        entry.readouts.clear();
        entry.plot->render (mouseX, mouseY, &entry.traces, &entry.readouts, entry.withCurves ? &entry.curves : nullptr);
    }

    // The exchange takes the request, so one capture() reads the framebuffer once.
    if (captureWanted.exchange (false) && width > 0 && height > 0)
    {
        captured = readFramebuffer (width, height);
    }
    // Raised after the image is stored, because capture() fetches it once the count has moved.
    ++frames;
}

//==============================================================================
juce::Image readFramebuffer (int width, int height)
{
    // Needs an active OpenGL context, so it belongs on the render thread.
    glFinish();
    juce::Image image (juce::Image::ARGB, width, height, false);
    std::vector<juce::uint8> rgba ((size_t) (width * height * 4));
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            // OpenGL delivers the bottom row first, so the rows are flipped: at height 100, image
            // row 0 comes from row 99. Alpha is set to opaque, as blending also changes the
            // framebuffer's alpha.
            const auto* p = rgba.data() + ((size_t) (height - 1 - row) * (size_t) width + (size_t) column) * 4;
            image.setPixelAt (column, row, juce::Colour (p[0], p[1], p[2], (juce::uint8) 255));
        }
    return image;
}

juce::File saveArtefact (const juce::Image& image, const juce::String& suite, const juce::String& name)
{
    const auto folder = juce::File (VANTOR_ARTEFACTS_DIR).getChildFile (suite);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // A JUCE file output stream appends to an existing file, so an old picture has to go first.
    // The path is returned even if writing fails.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (out.openedOk())
        png.writeImageToStream (image, out);
    return file;
}

juce::Image captureScreen()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // The random name keeps runs that share the temporary folder apart.
    const auto name = "screen-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    auto image = screenshotOfWindow ("root", folder, name);
    folder.getChildFile (name + ".png").deleteFile();
    return image;
}

// An empty result can mean a failed run or a command that printed nothing.
juce::String xdotool (const juce::StringArray& arguments, int timeoutMs)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    juce::String output;
    return runProgram (command, timeoutMs, &output) ? output.trim() : juce::String();
}

// Compares each channel and ignores alpha; the limit is inclusive, so tolerance 10 around red 200
// accepts 190 to 210.
bool isColour (juce::Colour pixel, juce::Colour wanted, int tolerance)
{
    return std::abs (pixel.getRed() - wanted.getRed()) <= tolerance
        && std::abs (pixel.getGreen() - wanted.getGreen()) <= tolerance
        && std::abs (pixel.getBlue() - wanted.getBlue()) <= tolerance;
}

int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour wanted, int tolerance)
{
    int count = 0;
    // Parts of the area outside the image count as no pixels.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += isColour (image.getPixelAt (x, y), wanted, tolerance) ? 1 : 0;
    return count;
}

// Estimates how much of the colour is mixed into the background, from 0 to 1. With background (10,
// 10, 10) and colour (210, 10, 10), pixel (110, 10, 10) gives 20000 / 40000 = 0.5. Pixel (110, 60,
// 10) also fits 0.5, but its green is 50 off the mixture, more than 16, so the answer is 0.
float coverageOf (juce::Colour pixel, juce::Colour colour, juce::Colour background)
{
    const float p[] { (float) pixel.getRed(), (float) pixel.getGreen(), (float) pixel.getBlue() };
    const float c[] { (float) colour.getRed(), (float) colour.getGreen(), (float) colour.getBlue() };
    const float b[] { (float) background.getRed(), (float) background.getGreen(), (float) background.getBlue() };
    // Least squares for p = b + a (c - b), then the largest channel error.
    float numerator = 0.0f, denominator = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        numerator += (p[i] - b[i]) * (c[i] - b[i]);
        denominator += (c[i] - b[i]) * (c[i] - b[i]);
    }
    // Colour and background are equal, so no share can be worked out.
    if (denominator <= 0.0f)
        return 0.0f;
    const float a = juce::jlimit (0.0f, 1.0f, numerator / denominator);
    for (int i = 0; i < 3; ++i)
        if (std::abs (b[i] + a * (c[i] - b[i]) - p[i]) > 16.0f)
            return 0.0f;
    return a;
}

bool isTracePixel (juce::Colour pixel, juce::Colour colour)
{
    return coverageOf (pixel, colour, juce::Colour (0xff0a0a0a)) >= 0.5f;
}

juce::Array<juce::Component*> openMenuItems()
{
    juce::Array<juce::Component*> items;
    auto* manager = juce::ModalComponentManager::getInstance();
    if (manager->getNumModalComponents() == 0)
        return items;
    // Index 0 is the frontmost modal component. Hidden and zero-height children are left out.
    for (auto* child : manager->getModalComponent (0)->getChildren())
        if (child->isVisible() && child->getHeight() > 0)
            items.add (child);
    // Sorted from top to bottom, so that an index matches the position on screen, whatever the
    // child order.
    std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    return items;
}
}
