// The live spectrograph's picture, screen region by screen region, against the picture the
// previous drawing (one quad strip per row) made of the same history: each case builds a fixed
// history, changes what a user changes after the first frame (zoom, limits, skin, scroll, size,
// clear, depth, slice height) and compares the plot's data area as the X server shows it with the
// stored picture (data/spectrograph/<case>.png, kept beside the new one in build/artefacts/graph/).

#include "GraphWindowFixture.h"
#include "TraceTestSupport.h"

#include "graph/CGraphPlot.h"
#include "traces/CTraceSpectrum.h"

#include <cmath>
#include <cstdlib>
#include <functional>

using vantor::test::GraphTestWindow;
using vantor::test::PlotCanvas;

namespace
{
constexpr int fftSize = 16384, bins = fftSize / 2 + 1;

/** Row r of a history: bands of colour that move along the log-frequency axis from row to row,
    levels from below the lower limit to above the upper one, and a bin-by-bin ripple that the
    columns of the high bins merge by their maximum. */
std::vector<double> rowLevels (int r, double shift = 0.0)
{
    std::vector<double> levels ((size_t) bins);
    for (int k = 0; k < bins; ++k)
    {
        const double hz = juce::jmax (1.0, (double) k * 48000.0 / fftSize);
        levels[(size_t) k] = -48.0 + 24.0 * std::sin (6.0 * std::log10 (hz) + 0.11 * r + shift) + 5.0 * std::cos (0.37 * k + 0.05 * r);
    }
    return levels;
}

/** How far two pictures of the same size are apart: pixels whose largest channel difference
    passes the tolerance, and the largest difference. */
struct PictureDifference
{
    int pixelsApart = 0, largest = 0;
};

PictureDifference compare (const juce::Image& a, const juce::Image& b, int tolerance)
{
    PictureDifference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int apart = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()));
            d.largest = juce::jmax (d.largest, apart);
            d.pixelsApart += apart > tolerance ? 1 : 0;
        }
    return d;
}

struct Case
{
    const char* name;                               // of the case and of its stored picture
    const char* picture;                            // a case of another name's, when given
    int width, height;
    int rows;                                       // pushed before the first frame
    std::function<void (CGraphPlot&)> before;       // set-up before the first frame
    std::function<void (CGraphPlot&, GraphTestWindow&)> after;   // a user's change after it
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }
}

class SpectrographPixels : public GraphWindowFixture, public ::testing::WithParamInterface<Case> {};

/** Asks the X server for that window size until the canvas has it. */
static bool resizeWindow (GraphTestWindow& window, int width, int height)
{
    const auto id = vantor::test::XDriver (window.getWindow()).getWindowId();
    auto& content = window.getContent();
    juce::uint32 lastRequest = 0;
    return ! id.isEmpty() && vantor::test::runMessageLoopUntil ([&] {
        if (content.getWidth() == width && content.getHeight() == height)
            return true;
        const auto now = juce::Time::getMillisecondCounter();
        if (lastRequest == 0 || now - lastRequest >= 1000)
        {
            vantor::test::xdotool ({ "windowsize", id, juce::String (width), juce::String (height) });
            lastRequest = now;
        }
        return false;
    }, 10000);
}

static void pushRows (CGraphPlot& plot, int count, double shift = 0.0)
{
    for (int r = 0; r < count; ++r)
    {
        const auto levels = rowLevels (r, shift);
        plot.pushSpectrographRow (levels.data(), bins);
    }
}

TEST_P (SpectrographPixels, ShowsThePictureOfTheQuadStripsWithinASmallTolerance)
{
    const auto& c = GetParam();
    window = std::make_unique<GraphTestWindow> (juce::String ("Spectrograph ") + c.name, std::make_unique<PlotCanvas>(), c.width, c.height);
    auto& canvas = static_cast<PlotCanvas&> (window->getContent());
    CGraphPlot plot ("Spectrograph1");
    plot.setPlotKind (CGraphPlot::spectrographKind);
    plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
    plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
    plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::right, 24.0f));
    auto trace = std::make_shared<CTraceSpectrum> ("1:SpectrumTrace", "Spectrum");
    trace->setDataSet (vantor::test::makeSpectrumSet (48000.0f, fftSize, [] (int k) { return 1.0e-4 / (1.0 + 0.01 * k); }));
    trace->setOrigin (ITrace::live);
    if (c.before)
        c.before (plot);
    canvas.addPlot (plot, { trace });

    // The first frame binds the trace (its spectrum the first row); then the fixed history.
    ASSERT_TRUE (canvas.renderFrame());
    canvas.withLock ([&] (auto&) { pushRows (plot, c.rows); });
    ASSERT_TRUE (canvas.renderFrame());
    if (c.after)
    {
        c.after (plot, *window);
        ASSERT_FALSE (HasFatalFailure());
    }
    // The next frame starts after the last one reached the screen.
    ASSERT_TRUE (canvas.renderFrame());
    ASSERT_TRUE (canvas.renderFrame());
    const auto shown = vantor::test::captureScreen().getClippedImage (window->getWindow().getScreenBounds());
    vantor::test::saveArtefact (shown, "graph", juce::String ("spectrograph-") + c.name + "-now");

    juce::Image before;
    const auto stored = vantor::test::testDataFile (VANTOR_TEST_DATA_DIR, juce::String ("spectrograph/") + (c.picture != nullptr ? c.picture : c.name) + ".png");
    before = juce::ImageFileFormat::loadFrom (stored);
    ASSERT_TRUE (before.isValid()) << stored.getFullPathName();
    vantor::test::saveArtefact (before, "graph", juce::String ("spectrograph-") + c.name + "-before");
    ASSERT_EQ (shown.getBounds(), before.getBounds());

    // The texels are the colours the strips' triangles mixed, rounded to 8 bits before the
    // screen rounds them: a step of 255 apart at most, where the two roundings differ.
    // The data area below the plot's name, whose text is not the spectrograph's.
    const auto height = shown.getHeight();
    const juce::Rectangle<int> data ((int) plot.innerLeft(), 30, (int) plot.innerWidth(), height - (int) plot.innerBottom() - 30);
    const auto d = compare (shown.getClippedImage (data), before.getClippedImage (data), 1);
    EXPECT_LE (d.largest, 2) << d.pixelsApart << " pixels apart by more than one step";
}

static const Case cases[] = {
    { "log", nullptr, 720, 420, 300, {}, {} },
    { "linear", nullptr, 720, 420, 300, [] (CGraphPlot& p) { p.setFrequencyScale (0); }, {} },
    { "few-rows", nullptr, 720, 420, 30, {}, {} },
    { "slice-1", nullptr, 720, 420, 500, [] (CGraphPlot& p) { p.setSliceHeight (1); }, {} },
    { "slice-7", nullptr, 720, 420, 100, [] (CGraphPlot& p) { p.setSliceHeight (7); }, {} },
    // The slice height changed once the slices are made: the picture of the slices made so.
    { "slice-changed", "slice-7", 720, 420, 100, {}, [] (CGraphPlot& p, GraphTestWindow&) { p.setSliceHeight (7); } },
    { "zoomed", nullptr, 720, 420, 300, {}, [] (CGraphPlot& p, GraphTestWindow&) { p.zoomX (0.3f); p.scrollX (-0.2f); } },
    { "limits", nullptr, 720, 420, 300, {}, [] (CGraphPlot& p, GraphTestWindow&) { p.setSpectroMin (-75.0f); p.setSpectroMax (-40.0f); } },
    { "grey", nullptr, 720, 420, 300, {}, [] (CGraphPlot& p, GraphTestWindow&) { p.setDisplayOption (CGraphPlot::greySpectrographOption, true); p.applyDisplayOptions(); } },
    { "scrolled", nullptr, 720, 420, 400, {}, [] (CGraphPlot& p, GraphTestWindow&) { p.scrollY (1.0f); } },
    { "depth-lowered", nullptr, 720, 420, 1000, {}, [] (CGraphPlot& p, GraphTestWindow&) { p.scrollY (1.0f); p.scrollY (1.0f); p.scrollY (1.0f); p.setHistoryDepth (150); } },
    { "resized", nullptr, 720, 420, 300, {}, [] (CGraphPlot&, GraphTestWindow& w) { ASSERT_TRUE (resizeWindow (w, 860, 480)); } },
    { "cleared", nullptr, 720, 420, 300, {}, [] (CGraphPlot& p, GraphTestWindow& w) {
        static_cast<PlotCanvas&> (w.getContent()).withLock ([&] (auto&) { p.clearHistory(); pushRows (p, 40, 2.0); });
    } },
    // Rows arrive one a frame, more than the history holds: the oldest make room for them.
    { "streamed", nullptr, 720, 300, 0, [] (CGraphPlot& p) { p.setHistoryDepth (100); }, [] (CGraphPlot& p, GraphTestWindow& w) {
        auto& canvas = static_cast<PlotCanvas&> (w.getContent());
        for (int r = 0; r < 330; ++r)
        {
            canvas.withLock ([&] (auto&) { const auto levels = rowLevels (r); p.pushSpectrographRow (levels.data(), bins); });
            ASSERT_TRUE (canvas.renderFrame());
        }
    } },
};

INSTANTIATE_TEST_SUITE_P (Cases, SpectrographPixels, ::testing::ValuesIn (cases),
                          [] (const ::testing::TestParamInfo<Case>& info)
                          { return juce::String (info.param.name).replaceCharacter ('-', '_').toStdString(); });
