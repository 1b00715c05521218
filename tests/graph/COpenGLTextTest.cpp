// The OpenGL text renderer on a real context: characters beyond 127 draw, unsupported codes
// stop a string, and the layout cache stays bounded.

#include "GraphTestWindow.h"
#include "TestSupport.h"

#include "graph/COpenGLText.h"

#include <cstdlib>
#include <cstring>

using namespace juce::gl;

namespace
{
/** Runs the check on the canvas's OpenGL thread with a cleared 512 x 64 viewport and returns
    the white pixels the drawing left there. */
int drawAndCountPixels (vantor::test::PlotCanvas& canvas, const std::function<void (COpenGLText&)>& draw, float fontHeight = 32.0f)
{
    int lit = 0;
    // The atlas is made here, before the work moves to the OpenGL thread, because it reads a font.
    const auto glyphs = GlyphAtlas::make (juce::Font (fontHeight));
    // The final true makes the call wait, so the captured locals stay valid and the count is
    // complete when it returns.
    canvas.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        COpenGLText text;
        text.load (glyphs);
        glViewport (0, 0, 512, 64);
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glColor4f (1.0f, 1.0f, 1.0f, 1.0f);
        draw (text);
        // Four bytes a pixel, red first.
        std::vector<juce::uint8> pixels (512 * 64 * 4);
        glReadPixels (0, 0, 512, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The text is white on black, so red alone tells the brightness. Counting above 128 leaves
        // out the fainter half of the smoothed edge pixels.
        for (size_t i = 0; i < pixels.size(); i += 4)
            lit += pixels[i] > 128 ? 1 : 0;
        // The textures belong to this context, so they are released while it is still the current
        // one.
        text.releaseTextures();
    }, true);
    return lit;
}

/** The pixels the framework's own software renderer lights for the text: the reference. */
int softwareRenderedPixels (const juce::String& text, float fontHeight)
{
    // The final true clears the image to black, which matches the cleared viewport of
    // drawAndCountPixels.
    juce::Image image (juce::Image::RGB, 512, 64, true);
    {
        // The inner block ends the Graphics object before the pixels are read.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (fontHeight));
        g.drawSingleLineText (text, 10, 40);
    }
    int lit = 0;
    // The threshold is the one drawAndCountPixels uses, so the two counts can be compared. Where
    // the text stands does not matter, only that it fits the 512 x 64 area.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lit += image.getPixelAt (x, y).getRed() > 128 ? 1 : 0;
    return lit;
}
}

TEST (COpenGLText, DrawsCodePointsAndStopsAtUnsupportedCodes)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
    vantor::test::GraphTestWindow window ("Text", std::make_unique<vantor::test::PlotCanvas>(), 600, 200);
    auto& canvas = static_cast<vantor::test::PlotCanvas&> (window.getContent());
    // One frame is drawn first, so that the context is running before work is sent to its thread.
    ASSERT_TRUE (canvas.renderFrame());

    // Each flag starts as the opposite of what is expected, so a drawing that never ran would fail
    // the checks.
    bool degreeDrawn = false, stopped = true, empty = true;
    const int degreePixels = drawAndCountPixels (canvas, [&] (COpenGLText& text)
    {
        // Code 176, beyond the ASCII range.
        degreeDrawn = text.drawText (10.0f, 10.0f, juce::String::charToString ((juce::juce_wchar) 0x00B0));
    });
    EXPECT_TRUE (degreeDrawn);
    EXPECT_GT (degreePixels, 10) << "the degree sign has a glyph of its own";

    const int shortPixels = drawAndCountPixels (canvas, [] (COpenGLText& text) { text.drawText (10.0f, 10.0f, "AB"); });
    // Each call clears the viewport first, so this count can be held against the one for plain
    // "AB".
    const int stoppedPixels = drawAndCountPixels (canvas, [&] (COpenGLText& text)
    {
        stopped = text.drawText (10.0f, 10.0f, "AB" + juce::String::charToString ((juce::juce_wchar) 255) + "CDEF");
        // An empty text returns false and must light nothing, or the count would no longer equal
        // that of "AB".
        empty = text.drawText (10.0f, 10.0f, {});
    });
    EXPECT_FALSE (stopped) << "code 255 ends the string";
    EXPECT_FALSE (empty);
    EXPECT_EQ (stoppedPixels, shortPixels) << "what came before the code is drawn, nothing after it";

    // Two atlases of different heights: the second one, loaded further down, must throw away the
    // layouts made for the first.
    const auto small = GlyphAtlas::make (juce::Font (13.0f)), larger = GlyphAtlas::make (juce::Font (15.0f));
    canvas.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        COpenGLText text;
        // Before a font is loaded, drawing reports failure and widths are 0; loading a null atlas
        // is refused as well.
        EXPECT_FALSE (text.drawText (0.0f, 0.0f, "no font"));
        EXPECT_EQ (text.getTextWidth ("no font"), 0.0f);
        EXPECT_FALSE (text.load (nullptr));
        ASSERT_TRUE (text.load (small));
        EXPECT_GT (text.getTextWidth ("-100"), text.getTextWidth ("-1"));
        text.drawText (0.0f, 0.0f, "-12.5 dB");
        // The count is compared with itself after a second draw, so the check does not depend on
        // how many entries one text takes.
        const int layouts = text.getCachedLayoutCount();
        text.drawText (0.0f, 0.0f, "-12.5 dB");
        EXPECT_EQ (text.getCachedLayoutCount(), layouts) << "a text drawn twice reuses its layout";
        // Two decimals of i * 0.01 make every text different: i = 0 gives "0.00 dB" and i = 125
        // gives "1.25 dB". That is 100 more texts than the limit.
        for (int i = 0; i < COpenGLText::maxCachedLayouts + 100; ++i)
            text.getTextWidth (juce::String (i * 0.01, 2) + " dB");
        EXPECT_LE (text.getCachedLayoutCount(), COpenGLText::maxCachedLayouts) << "the cache is bounded";
        // Cached widths and pen positions hold for one font only; at 15 px those made for 13 px
        // would misplace the text.
        ASSERT_TRUE (text.load (larger));
        EXPECT_EQ (text.getCachedLayoutCount(), 0) << "another font empties the cache";
        text.releaseTextures();
    }, true);
}

TEST (COpenGLText, ARunDrawsTheSamePixelsAndLeavesTheSameStateAsItsLinesAlone)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
    vantor::test::GraphTestWindow window ("TextRun", std::make_unique<vantor::test::PlotCanvas>(), 600, 200);
    auto& canvas = static_cast<vantor::test::PlotCanvas&> (window.getContent());
    ASSERT_TRUE (canvas.renderFrame());

    // Pen positions between pixels, right-aligned lines, scaled ones (the readout's), an inverted
    // one, colours changed between lines, over a background that is not one colour.
    struct Line { float x, y; const char* text; float scale; bool centre, right, inverse; juce::uint32 colour; };
    // The colours are ARGB. The last one, 0x80ffff00, is yellow at about half opacity, so its
    // pixels also depend on the background and on the blending being right.
    const Line lines[] {
        { 10.3f, 12.0f, "-12.5 dB", 0.0f, true, false, false, 0xffffffff },
        { 300.7f, 40.0f, "31.5", 0.0f, true, true, false, 0xffff8000 },
        { 120.0f, 70.5f, "1.50k", 0.0f, false, false, false, 0xff00ff80 },
        { 500.0f, 90.0f, "474.6 Hz", 1.6f, false, true, false, 0xffff00ff },
        { 40.5f, 100.0f, "AVA To", 0.0f, true, false, true, 0xffffffff },
        { 590.0f, 20.0f, "-0.00 dB", 0.8f, false, true, false, 0x80ffff00 },
    };
    // Both passes share this atlas, so a difference between them can come only from drawing as a
    // run.
    const auto glyphs = GlyphAtlas::make (juce::Font (15.0f));

    // One pass's result: the pixels and the OpenGL state found after the last line.
    struct Drawn { std::vector<juce::uint8> pixels; GLint viewport[4] {}; GLboolean blend = 0, texture = 0; GLint source = 0, destination = 0, stack = 0; };
    // Draws all lines once, either between beginRun and endRun or each on its own, with everything
    // else the same.
    const auto draw = [&] (bool asRun)
    {
        Drawn drawn;
        canvas.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
        {
            COpenGLText text;
            text.load (glyphs);
            glViewport (0, 0, 600, 128);
            glClearColor (0.1f, 0.1f, 0.12f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            // The scissor limits the second clear to columns 200 to 399, which gives a brown band
            // on the dark ground. It must be off again before the text, or only the band would
            // show any.
            glEnable (GL_SCISSOR_TEST);
            glScissor (200, 0, 200, 128);
            glClearColor (0.5f, 0.3f, 0.2f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            glDisable (GL_SCISSOR_TEST);
            // Set after the background is cleared and unlike the 600 x 128 area read back, so a
            // viewport that is not put back shows up in the comparison.
            glViewport (3, 5, 400, 100);   // what the caller had
            glEnable (GL_BLEND);
            glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            if (asRun)
                text.beginRun();
            EXPECT_EQ (text.isInRun(), asRun);
            for (const auto& line : lines)
            {
                CColorF colour;
                colour.setFromColour (juce::Colour (line.colour));
                // The colour is set through OpenGL between the lines, also inside a run, so the
                // run has to keep the colour current at each drawText.
                glColor4f (colour.red, colour.green, colour.blue, colour.alpha);
                EXPECT_TRUE (text.drawText (line.x, line.y, line.text, line.scale, line.centre, line.right, line.inverse)) << line.text;
            }
            if (asRun)
                text.endRun();
            EXPECT_FALSE (text.isInRun());
            // The state is read after endRun and in the same call on the OpenGL thread, so no
            // frame drawn by the canvas can change it first.
            glGetIntegerv (GL_VIEWPORT, drawn.viewport);
            drawn.blend = glIsEnabled (GL_BLEND);
            drawn.texture = glIsEnabled (GL_TEXTURE_2D);
            glGetIntegerv (GL_BLEND_SRC_RGB, &drawn.source);
            glGetIntegerv (GL_BLEND_DST_RGB, &drawn.destination);
            // The depth would differ if a run pushed a matrix and did not pop it.
            glGetIntegerv (GL_MODELVIEW_STACK_DEPTH, &drawn.stack);
            drawn.pixels.resize (600 * 128 * 4);
            // Reading does not depend on the viewport, so the whole area comes back although the
            // viewport is now 400 x 100.
            glReadPixels (0, 0, 600, 128, GL_RGBA, GL_UNSIGNED_BYTE, drawn.pixels.data());
            text.releaseTextures();
        }, true);
        return drawn;
    };
    const auto alone = draw (false), run = draw (true);

    int lit = 0, differing = 0;
    for (size_t i = 0; i < alone.pixels.size(); i += 4)
    {
        // The background's brightest channel is 0.5, about 128, so a value above 200 must come
        // from text. Green is tested as well because the 0xff00ff80 line has no red.
        lit += alone.pixels[i] > 200 || alone.pixels[i + 1] > 200 ? 1 : 0;
        // All four bytes must match, so even a difference of one step in one channel counts.
        differing += std::memcmp (&alone.pixels[i], &run.pixels[i], 4) != 0 ? 1 : 0;
    }
    EXPECT_GT (lit, 300) << "the lines drew";
    EXPECT_EQ (differing, 0) << "a run draws each line's own pixels";
    EXPECT_EQ (std::vector<GLint> (run.viewport, run.viewport + 4), std::vector<GLint> (alone.viewport, alone.viewport + 4));
    // Equal viewports alone would also pass if both passes left the same wrong one, so the
    // caller's own values are checked too.
    EXPECT_EQ (std::vector<GLint> (run.viewport, run.viewport + 4), (std::vector<GLint> { 3, 5, 400, 100 }));
    EXPECT_EQ (run.blend, alone.blend);
    // The caller never turned texturing on, so a run must leave it off.
    EXPECT_EQ (run.texture, GL_FALSE);
    EXPECT_EQ (run.source, alone.source);
    EXPECT_EQ (run.destination, alone.destination);
    EXPECT_EQ (run.stack, alone.stack);

    // Without glyphs there is no run to open.
    canvas.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        COpenGLText text;
        // No atlas is loaded, so beginRun opens nothing, and the endRun after it has to cope with
        // there being no run.
        text.beginRun();
        EXPECT_FALSE (text.isInRun());
        text.endRun();
    }, true);
}

TEST (COpenGLText, EveryCharacterDrawsItsOwnGlyph)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
    vantor::test::GraphTestWindow window ("Glyphs", std::make_unique<vantor::test::PlotCanvas>(), 600, 200);
    auto& canvas = static_cast<vantor::test::PlotCanvas&> (window.getContent());
    ASSERT_TRUE (canvas.renderFrame());

    // The axis labels' and the plot texts' sizes, and a large one. A glyph taken from the wrong
    // place of the glyph texture draws another character's pixels, or a stroke of its neighbour.
    for (float height : { 13.0f, 15.0f, 32.0f })
        for (const char* text : { "8", "1", "-", "k", "W" })
        {
            // Only the number of lit pixels is compared, so it is no matter that the reference is
            // drawn at another position.
            const int drawn = drawAndCountPixels (canvas, [&] (COpenGLText& t) { t.drawText (10.0f, 10.0f, text); }, height);
            const int reference = softwareRenderedPixels (text, height);
            // The tolerance is a quarter of the reference but at least 3 pixels: 40 allows 10,
            // while 8 still allows 3, since thin glyphs such as "-" light few pixels.
            EXPECT_NEAR (drawn, reference, juce::jmax (3.0, 0.25 * reference)) << "\"" << text << "\" at " << height << " px";
        }
}

TEST (COpenGLText, LaysLinesOutAsTheFontDoesWithoutTouchingIt)
{
    // The glyphs and the layout come from an atlas made on the message thread (the render
    // thread never uses the framework's fonts): its pen positions are the font's own, kerning
    // included, for the texts a graph draws.
    for (const auto& font : { juce::Font (13.0f), juce::Font (15.0f, juce::Font::bold), juce::Font (32.0f, juce::Font::bold) })
    {
        const auto glyphs = GlyphAtlas::make (font);
        ASSERT_NE (glyphs, nullptr);
        EXPECT_EQ (glyphs->getFontHeight(), font.getHeight());
        // "AVA To Wa" and "Ty.y,P." hold pairs that fonts commonly kern. The last text holds code
        // 255: drawing stops there, but the layout must still give a position for every character.
        const juce::StringArray texts { "-12.5 dB", "1.50k", "31.5", "20 kHz", "AVA To Wa", "Ty.y,P.",
                                        juce::String::fromUTF8 ("Phase -170\xc2\xb0"), juce::String::fromUTF8 ("12\xc2\xb0 \xc2\xb5s"),
                                        "AB" + juce::String::charToString ((juce::juce_wchar) 255) + "CD" };
        for (const auto& text : texts)
        {
            juce::Array<int> glyphNumbers;
            juce::Array<float> expected;
            // The font returns one position more than there are glyphs, the last being the
            // right-hand end of the text, so the total width is compared as well.
            font.getGlyphPositions (text, glyphNumbers, expected);
            std::vector<int> codes;
            std::vector<float> got;
            glyphs->layOut (text, codes, got);
            // This stops the test on a different size, which keeps the index in the loop below
            // within both lists.
            ASSERT_EQ ((int) got.size(), expected.size()) << text;
            for (int i = 0; i < expected.size(); ++i)
                EXPECT_NEAR (got[(size_t) i], expected[i], 0.01) << text << " at " << i << ", " << font.getHeight() << " px";
        }
    }
}
