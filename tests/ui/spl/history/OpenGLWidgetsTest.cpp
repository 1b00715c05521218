// The OpenGL drawing objects drawn in a real context (Mesa under the test display) and read back.
#include "GLWidgetCanvas.h"
#include "GraphTestWindow.h"
#include "TestSupport.h"

#include "ui/spl/OpenGLLabel.h"
#include "ui/spl/OpenGLPath.h"
#include "ui/spl/OpenGLSlider.h"
#include "ui/spl/OpenGLTextButton.h"
#include "ui/spl/SPLHistoryCoalescedPath.h"

#include <random>

using namespace vantor::test;
using namespace juce::gl;

namespace
{
/** A canvas of that size in a real top-level window. */
struct CanvasWindow
{
    CanvasWindow (int w, int h)
        : window ("OpenGL widgets", std::make_unique<GLWidgetCanvas>(), w, h),
          canvas (static_cast<GLWidgetCanvas&> (window.getContent()))
    {
    }

    GraphTestWindow window;
    GLWidgetCanvas& canvas;
};

bool isBlack (juce::Colour c) { return c.getRed() < 8 && c.getGreen() < 8 && c.getBlue() < 8; }
bool isLit (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }

int countLit (const juce::Image& image)
{
    int lit = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lit += isBlack (image.getPixelAt (x, y)) ? 0 : 1;
    return lit;
}
}

TEST (OpenGLLabel, Label100By15RendersInto128By16AndMapsItsTextPixelForPixel)
{
    OpenGL::Label label;   // outlives the canvas, which closes it
    CanvasWindow host (256, 128);
    label.setSize (100, 15);
    label.setText ("Level 94 dB");
    label.setJustification (juce::Justification::centredLeft);
    label.setColour (juce::Colours::white);
    // Top left at pixel (10, 10), bottom right at (110, 25): 100 x 15 pixels, y up in the square.
    label.setBounds (10.0f / 256.0f, 1.0f - 10.0f / 128.0f, 110.0f / 256.0f, 1.0f - 25.0f / 128.0f);

    const auto v = label.getVertices();
    EXPECT_FLOAT_EQ (v[1].u, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ (v[2].u, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ (v[0].v, 1.0f);
    EXPECT_FLOAT_EQ (v[2].v, 1.0f - 15.0f / 16.0f);
    EXPECT_FLOAT_EQ (v[3].v, 1.0f - 15.0f / 16.0f);

    // The texture as OpenGL holds it (rows bottom up), read on the render thread.
    std::vector<juce::uint8> texels;
    GLint textureWidth = 0, textureHeight = 0;
    host.canvas.setShaderSetter ([&] (OpenGL::IShader* shader) { label.setShader (shader); });
    host.canvas.setObjects ({ &label });
    host.canvas.setAfterRender ([&]
    {
        glBindTexture (GL_TEXTURE_2D, label.getTextureId());
        glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
        glGetTexLevelParameteriv (GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
        texels.resize ((size_t) (textureWidth * textureHeight * 4));
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        glGetTexImage (GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture (GL_TEXTURE_2D, 0);
    });
    const auto frame = host.canvas.capture();
    ASSERT_TRUE (frame.isValid());
    saveArtefact (frame, "spl_ui", "label-100x15");
    host.canvas.setAfterRender ({});

    EXPECT_EQ (textureWidth, 128);
    EXPECT_EQ (textureHeight, 16);
    EXPECT_EQ (label.getTextureSize(), juce::Point<int> (128, 16));
    ASSERT_EQ (texels.size(), (size_t) (128 * 16 * 4));

    // The text lies in the texture's top-left 100 x 15 texels only.
    int textTexels = 0, strayTexels = 0;
    for (int row = 0; row < 16; ++row)          // from the top
        for (int column = 0; column < 128; ++column)
        {
            const auto alpha = texels[((size_t) (15 - row) * 128 + (size_t) column) * 4 + 3];
            (column < 100 && row < 15 ? textTexels : strayTexels) += alpha > 0 ? 1 : 0;
        }
    EXPECT_GT (textTexels, 50);
    EXPECT_EQ (strayTexels, 0);

    // Each screen pixel of the quad shows its texel (blended over black): u up to 100/128 and
    // v down to 1 - 15/16 map the text one to one.
    int worst = 0;
    for (int row = 0; row < 15; ++row)
        for (int column = 0; column < 100; ++column)
        {
            const auto* t = texels.data() + ((size_t) (15 - row) * 128 + (size_t) column) * 4;
            const auto pixel = frame.getPixelAt (10 + column, 10 + row);
            const float alpha = (float) t[3] / 255.0f;
            const int expected[] { (int) std::lround (t[0] * alpha), (int) std::lround (t[1] * alpha), (int) std::lround (t[2] * alpha) };
            worst = std::max ({ worst, std::abs (pixel.getRed() - expected[0]), std::abs (pixel.getGreen() - expected[1]),
                                std::abs (pixel.getBlue() - expected[2]) });
        }
    EXPECT_LE (worst, 3);
    // Nothing outside the quad.
    int outside = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if ((x < 10 || x >= 110 || y < 10 || y >= 25) && ! isBlack (frame.getPixelAt (x, y)))
                ++outside;
    EXPECT_EQ (outside, 0);
}

TEST (OpenGLLabel, UnchangedCornersUploadNothingAndAHiddenLabelKeepsItsChanges)
{
    OpenGL::Label label;
    CanvasWindow host (256, 128);
    label.setSize (50, 17);
    label.setText ("85.5");
    label.setBounds (0.1f, 0.9f, 0.3f, 0.7f);
    host.canvas.setShaderSetter ([&] (OpenGL::IShader* shader) { label.setShader (shader); });
    host.canvas.setObjects ({ &label });

    ASSERT_TRUE (host.canvas.capture().isValid());
    EXPECT_EQ (label.getGeometryUploads(), 1);

    label.setBounds (0.1f, 0.9f, 0.3f, 0.7f);
    EXPECT_FALSE (label.isGeometryDirty());
    host.canvas.capture();
    EXPECT_EQ (label.getGeometryUploads(), 1);

    label.setBounds (0.2f, 0.9f, 0.4f, 0.7f);
    host.canvas.capture();
    EXPECT_EQ (label.getGeometryUploads(), 2);

    // Hidden: nothing drawn, and a new text waits for the label to show again.
    label.setVisible (false);
    label.setText ("90");
    const auto hidden = host.canvas.capture();
    EXPECT_EQ (countLit (hidden), 0);
    EXPECT_TRUE (label.isTextureDirty());
    label.setVisible (true);
    EXPECT_GT (countLit (host.canvas.capture()), 0);
    EXPECT_FALSE (label.isTextureDirty());
}

TEST (OpenGLLabel, ClosingItsContextFreesEverythingAndTheNextContextDrawsAgain)
{
    OpenGL::Label label;
    label.setSize (60, 16);
    label.setText ("Closed");
    label.setBounds (0.0f, 1.0f, 0.5f, 0.5f);
    {
        CanvasWindow host (128, 64);
        host.canvas.setShaderSetter ([&] (OpenGL::IShader* shader) { label.setShader (shader); });
        host.canvas.setObjects ({ &label });
        EXPECT_GT (countLit (host.canvas.capture()), 0);
    }   // the context closes: texture and buffers go with it
    EXPECT_TRUE (label.isGeometryDirty());
    EXPECT_TRUE (label.isTextureDirty());

    CanvasWindow second (128, 64);
    second.canvas.setShaderSetter ([&] (OpenGL::IShader* shader) { label.setShader (shader); });
    second.canvas.setObjects ({ &label });
    EXPECT_GT (countLit (second.canvas.capture()), 0);
    EXPECT_EQ (label.getGeometryUploads(), 2);
}

TEST (OpenGLPath, OneVertexOrOnlyMovesDrawNothing)
{
    OpenGL::Path single, moves;
    CanvasWindow host (200, 100);
    single.setColour (juce::Colours::white);
    single.lineTo (0.5f, 0.5f);
    moves.setColour (juce::Colours::white);
    moves.startNewSubPath (0.1f, 0.1f);
    moves.startNewSubPath (0.9f, 0.9f);
    EXPECT_TRUE (single.isEmpty());
    EXPECT_TRUE (moves.isEmpty());

    host.canvas.setShaderSetter ([&] (OpenGL::IShader* shader) { single.setShader (shader); moves.setShader (shader); });
    host.canvas.setObjects ({ &single, &moves });
    const auto frame = host.canvas.capture();
    ASSERT_TRUE (frame.isValid());
    EXPECT_EQ (countLit (frame), 0);
}

TEST (OpenGLPath, LinesAndEllipsesLandWhereTheModelMatrixMapsThem)
{
    // The model matrix maps the square 0..1 onto the 200 x 100 viewport: x = 200 u, y = 100 v
    // (from the bottom). Coordinates at pixel centres rasterise without ambiguity.
    OpenGL::Path path;
    CanvasWindow host (200, 100);
    path.setColour (juce::Colours::white);
    path.startNewSubPath (40.5f / 200.0f, 20.5f / 100.0f);   // horizontal: row 20 from the bottom
    path.lineTo (120.5f / 200.0f, 20.5f / 100.0f);
    path.startNewSubPath (170.5f / 200.0f, 10.5f / 100.0f);  // vertical: column 170
    path.lineTo (170.5f / 200.0f, 90.5f / 100.0f);
    path.addEllipse (80.0f / 200.0f, 65.0f / 100.0f, 15.0f / 200.0f, 15.0f / 100.0f);
    host.canvas.setShaderSetter ([&] (OpenGL::IShader* shader) { path.setShader (shader); });
    host.canvas.setObjects ({ &path });
    const auto frame = host.canvas.capture();
    ASSERT_TRUE (frame.isValid());
    saveArtefact (frame, "spl_ui", "path-lines-ellipse");

    const int horizontalRow = 99 - 20;   // image rows count from the top
    for (int x = 42; x <= 118; ++x)
    {
        EXPECT_TRUE (isLit (frame.getPixelAt (x, horizontalRow))) << "x " << x;
        EXPECT_TRUE (isBlack (frame.getPixelAt (x, horizontalRow - 2)));
        EXPECT_TRUE (isBlack (frame.getPixelAt (x, horizontalRow + 2)));
    }
    EXPECT_TRUE (isBlack (frame.getPixelAt (37, horizontalRow)));
    EXPECT_TRUE (isBlack (frame.getPixelAt (124, horizontalRow)));
    for (int y = 99 - 88; y <= 99 - 12; ++y)
    {
        EXPECT_TRUE (isLit (frame.getPixelAt (170, y))) << "y " << y;
        EXPECT_TRUE (isBlack (frame.getPixelAt (168, y)));
        EXPECT_TRUE (isBlack (frame.getPixelAt (172, y)));
    }
    // The disc: centre (80, 65 from the bottom), radius 15 pixels.
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 110; ++x)
        {
            const float distance = std::hypot ((float) x + 0.5f - 80.0f, (float) (99 - y) + 0.5f - 65.0f);
            if (distance < 13.5f)
            {
                EXPECT_TRUE (isLit (frame.getPixelAt (x, y))) << x << ", " << y;
            }
            else if (distance > 16.5f && y != horizontalRow)
            {
                EXPECT_TRUE (isBlack (frame.getPixelAt (x, y))) << x << ", " << y;
            }
        }
}

TEST (OpenGLPath, TruncateKeepsTheLinesAmongTheKeptVertices)
{
    OpenGL::Path path;
    path.startNewSubPath (0.0f, 0.0f);
    path.lineTo (0.1f, 0.1f);
    path.lineTo (0.2f, 0.2f);
    path.addEllipse (0.5f, 0.5f, 0.1f, 0.1f);
    EXPECT_EQ (path.getNumVertices(), 3 + OpenGL::Path::verticesPerEllipse);
    path.truncate (3);
    EXPECT_EQ (path.getNumVertices(), 3);
    EXPECT_FALSE (path.isEmpty());
    path.truncate (1);
    EXPECT_TRUE (path.isEmpty());
    path.lineTo (0.3f, 0.3f);
    EXPECT_FALSE (path.isEmpty());
}

TEST (CoalescedPath, ADenseLogIsABandFromEachColumnsLowestToItsHighestLevelWithoutGaps)
{
    // 4,004 points over 182 columns (22 a column) between 30 % and 40 % of the height, from
    // column 90 on between 60 % and 70 %, then a point every other column at 50 %: every dense
    // column shows its whole span and reaches the previous column's last level, a line's width
    // (1 pixel) wider; the sparse stretch is a line.
    struct Delegate : SPLHistory::CoalescedPath::Delegate
    {
        juce::Point<float> mapToPlot (juce::int64 time, float value) override { return { (float) time / 4400.0f, value }; }
    } delegate;
    constexpr int perColumn = 22, denseColumns = 182, jumpColumn = 90;
    SPLHistory::DataSource source;
    std::mt19937 random (5);
    std::uniform_real_distribution<float> level (0.3f, 0.4f);
    for (int i = 0; i < denseColumns * perColumn; ++i)
        source.addPoint (i, level (random) + (i >= jumpColumn * perColumn ? 0.3f : 0.0f), false);
    for (int i = denseColumns * perColumn; i < 4400; i += 2 * perColumn)
        source.addPoint (i, 0.505f, false);

    SPLHistory::CoalescedPath line (delegate);
    line.setColour (juce::Colours::white);
    line.setLineWidth (1.0f / 100.0f, 1.0f / 100.0f);
    line.fill (source, 200);
    CanvasWindow host (200, 100);
    host.canvas.setShaderSetter ([&] (OpenGL::IShader* shader) { line.setShader (shader); });
    host.canvas.setObjects ({ &line });
    const auto frame = host.canvas.capture();
    ASSERT_TRUE (frame.isValid());
    saveArtefact (frame, "spl_ui", "coalesced-band");

    for (int x = 0; x < denseColumns; ++x)
    {
        float lowest = 1.0f, highest = 0.0f;
        for (int i = x * perColumn - (x > 0 ? 1 : 0); i < (x + 1) * perColumn; ++i)
        {
            lowest = std::min (lowest, source.getValue (i));
            highest = std::max (highest, source.getValue (i));
        }
        // Rows from the bottom whose centres lie within the span widened by half a pixel.
        const int low = (int) std::ceil (lowest * 100.0f - 1.0f), high = (int) std::ceil (highest * 100.0f) - 1;
        for (int y = 0; y < 100; ++y)
        {
            const auto pixel = frame.getPixelAt (x, 99 - y);
            if (y >= low && y <= high)
            {
                EXPECT_TRUE (isLit (pixel)) << x << ", " << y;
            }
            else if ((y < low - 1 || y > high + 1) && x < denseColumns - 1)   // the last one holds the line out
            {
                EXPECT_TRUE (isBlack (pixel)) << x << ", " << y;
            }
        }
    }
    for (int x = denseColumns + 1; x < 198; ++x)
        EXPECT_TRUE (isLit (frame.getPixelAt (x, 99 - 50))) << "x " << x;
}

TEST (OpenGLSlider, DrawsTheLookAndFeelsPointerInsideItsQuadOnly)
{
    // The framework's default look-and-feel derives from LookAndFeel_V2: its glass pointer.
    OpenGL::Slider slider;
    CanvasWindow host (128, 64);
    host.canvas.setShaderSetter ([&] (OpenGL::IShader* shader) { slider.setShader (shader); });
    host.canvas.setObjects ({ &slider });
    EXPECT_EQ (countLit (host.canvas.capture()), 0);   // no bounds yet: nothing

    // 16 x 16 pixels from (40, 20), y down.
    slider.setBounds (40.0f / 128.0f, 1.0f - 20.0f / 64.0f, 56.0f / 128.0f, 1.0f - 36.0f / 64.0f);
    const auto frame = host.canvas.capture();
    ASSERT_TRUE (frame.isValid());
    saveArtefact (frame, "spl_ui", "slider-pointer");
    int inside = 0, outside = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if (! isBlack (frame.getPixelAt (x, y)))
                (x >= 40 && x < 56 && y >= 20 && y < 36 ? inside : outside) += 1;
    EXPECT_GT (inside, 40);
    EXPECT_EQ (outside, 0);
}

namespace
{
struct ClickCounter : OpenGL::ITextButton::Listener
{
    void buttonClicked (OpenGL::ITextButton*) override { ++clicks; }
    int clicks = 0;
};
}

TEST (OpenGLTextButton, APressCountsOnlyStrictlyInsideItsBounds)
{
    // Bounds x 0.25 .. 0.75, y 0.75 (top) .. 0.25 (bottom) on a 200 x 100 component: pixels
    // x 50 .. 150 and y 25 .. 75 with y down; the edges do not count.
    juce::Component component;
    component.setBounds (0, 0, 200, 100);
    OpenGL::TextButton button;
    ClickCounter counter;
    button.setListener (&counter);
    button.attachTo (&component);
    button.setBounds (0.25f, 0.75f, 0.75f, 0.25f);

    struct Case { float x, y; bool counts; };
    const Case cases[] { { 50.0f, 50.0f, false }, { 50.5f, 50.0f, true }, { 150.0f, 50.0f, false }, { 149.5f, 50.0f, true },
                         { 100.0f, 25.0f, false }, { 100.0f, 25.5f, true }, { 100.0f, 75.0f, false }, { 100.0f, 74.5f, true },
                         { 10.0f, 10.0f, false } };
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    for (const auto& c : cases)
    {
        const int before = counter.clicks;
        const juce::MouseEvent event (source, { c.x, c.y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                                      juce::Time::getCurrentTime(), { c.x, c.y }, juce::Time::getCurrentTime(), 1, false);
        button.mouseDown (event);
        EXPECT_EQ (counter.clicks - before, c.counts ? 1 : 0) << c.x << ", " << c.y;
    }

    // Another component's press is not the button's.
    juce::Component other;
    other.setBounds (0, 0, 200, 100);
    const juce::MouseEvent foreign (source, { 100.0f, 50.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &other, &other,
                                    juce::Time::getCurrentTime(), { 100.0f, 50.0f }, juce::Time::getCurrentTime(), 1, false);
    const int before = counter.clicks;
    button.mouseDown (foreign);
    EXPECT_EQ (counter.clicks, before);
}
