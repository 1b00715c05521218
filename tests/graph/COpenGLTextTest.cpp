// The OpenGL text renderer on a real context: characters beyond 127 draw, unsupported codes
// stop a string, and the layout cache stays bounded.

#include "GraphTestWindow.h"
#include "TestSupport.h"

#include "graph/COpenGLText.h"

#include <cstdlib>

using namespace juce::gl;

namespace
{
/** Runs the check on the canvas's OpenGL thread with a cleared 512 x 64 viewport and returns
    the white pixels the drawing left there. */
int drawAndCountPixels (vantor::test::PlotCanvas& canvas, const std::function<void (COpenGLText&)>& draw, float fontHeight = 32.0f)
{
    int lit = 0;
    const auto glyphs = GlyphAtlas::make (juce::Font (fontHeight));
    canvas.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        COpenGLText text;
        text.load (glyphs);
        glViewport (0, 0, 512, 64);
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glColor4f (1.0f, 1.0f, 1.0f, 1.0f);
        draw (text);
        std::vector<juce::uint8> pixels (512 * 64 * 4);
        glReadPixels (0, 0, 512, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (size_t i = 0; i < pixels.size(); i += 4)
            lit += pixels[i] > 128 ? 1 : 0;
        text.releaseTextures();
    }, true);
    return lit;
}

/** The pixels the framework's own software renderer lights for the text: the reference. */
int softwareRenderedPixels (const juce::String& text, float fontHeight)
{
    juce::Image image (juce::Image::RGB, 512, 64, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (fontHeight));
        g.drawSingleLineText (text, 10, 40);
    }
    int lit = 0;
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
    ASSERT_TRUE (canvas.renderFrame());

    bool degreeDrawn = false, stopped = true, empty = true;
    const int degreePixels = drawAndCountPixels (canvas, [&] (COpenGLText& text)
    {
        degreeDrawn = text.drawText (10.0f, 10.0f, juce::String::charToString ((juce::juce_wchar) 0x00B0));
    });
    EXPECT_TRUE (degreeDrawn);
    EXPECT_GT (degreePixels, 10) << "the degree sign has a glyph of its own";

    const int shortPixels = drawAndCountPixels (canvas, [] (COpenGLText& text) { text.drawText (10.0f, 10.0f, "AB"); });
    const int stoppedPixels = drawAndCountPixels (canvas, [&] (COpenGLText& text)
    {
        stopped = text.drawText (10.0f, 10.0f, "AB" + juce::String::charToString ((juce::juce_wchar) 255) + "CDEF");
        empty = text.drawText (10.0f, 10.0f, {});
    });
    EXPECT_FALSE (stopped) << "code 255 ends the string";
    EXPECT_FALSE (empty);
    EXPECT_EQ (stoppedPixels, shortPixels) << "what came before the code is drawn, nothing after it";

    const auto small = GlyphAtlas::make (juce::Font (13.0f)), larger = GlyphAtlas::make (juce::Font (15.0f));
    canvas.getContext().executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        COpenGLText text;
        EXPECT_FALSE (text.drawText (0.0f, 0.0f, "no font"));
        EXPECT_EQ (text.getTextWidth ("no font"), 0.0f);
        EXPECT_FALSE (text.load (nullptr));
        ASSERT_TRUE (text.load (small));
        EXPECT_GT (text.getTextWidth ("-100"), text.getTextWidth ("-1"));
        text.drawText (0.0f, 0.0f, "-12.5 dB");
        const int layouts = text.getCachedLayoutCount();
        text.drawText (0.0f, 0.0f, "-12.5 dB");
        EXPECT_EQ (text.getCachedLayoutCount(), layouts) << "a text drawn twice reuses its layout";
        for (int i = 0; i < COpenGLText::maxCachedLayouts + 100; ++i)
            text.getTextWidth (juce::String (i * 0.01, 2) + " dB");
        EXPECT_LE (text.getCachedLayoutCount(), COpenGLText::maxCachedLayouts) << "the cache is bounded";
        ASSERT_TRUE (text.load (larger));
        EXPECT_EQ (text.getCachedLayoutCount(), 0) << "another font empties the cache";
        text.releaseTextures();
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
            const int drawn = drawAndCountPixels (canvas, [&] (COpenGLText& t) { t.drawText (10.0f, 10.0f, text); }, height);
            const int reference = softwareRenderedPixels (text, height);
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
        const juce::StringArray texts { "-12.5 dB", "1.50k", "31.5", "20 kHz", "AVA To Wa", "Ty.y,P.",
                                        juce::String::fromUTF8 ("Phase -170\xc2\xb0"), juce::String::fromUTF8 ("12\xc2\xb0 \xc2\xb5s"),
                                        "AB" + juce::String::charToString ((juce::juce_wchar) 255) + "CD" };
        for (const auto& text : texts)
        {
            juce::Array<int> glyphNumbers;
            juce::Array<float> expected;
            font.getGlyphPositions (text, glyphNumbers, expected);
            std::vector<int> codes;
            std::vector<float> got;
            glyphs->layOut (text, codes, got);
            ASSERT_EQ ((int) got.size(), expected.size()) << text;
            for (int i = 0; i < expected.size(); ++i)
                EXPECT_NEAR (got[(size_t) i], expected[i], 0.01) << text << " at " << i << ", " << font.getHeight() << " px";
        }
    }
}
