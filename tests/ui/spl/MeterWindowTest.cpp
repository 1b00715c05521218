// The "SPL Meters" window as the meter controller makes it: one square cell per meter, the
// maximum-average display of a calibrated 10EaZy meter as an extra row, the grid's pixel
// split, the aspect-ratio constrainer's arithmetic, the alarm display, and clips from another
// thread while the window opens and closes.

#include "DataManagerFixture.h"
#include "TestSupport.h"

#include "app/CLookAndFeel.h"
#include "audio/SignalGeneratorEngine.h"
#include "spl/SPLEngine.h"
#include "ui/spl/BroadbandMeterWindow.h"

#include <atomic>
#include <thread>

namespace vantor::test
{
namespace
{
using BroadbandMeter::Controller;
using BroadbandMeter::Window;

/** A scripted four-input "Desk" and, when asked, a calibrated "10EaZy" meter. */
class MeterWindowTest : public DataManagerTest
{
protected:
    void start (bool withMeter)
    {
        std::vector<ScriptedDeviceDescription> descriptions { deviceWithInputs ("Desk", 4) };
        if (withMeter)
            descriptions.push_back (deviceWithInputs ("10EaZy Meter", 1));
        scan (descriptions);
        manager().addSource (makeSource ("Desk", "Scripted: Desk", { 0, 1, 2, 3 }));
        if (withMeter)
        {
            auto meter = makeSource ("10EaZy", "Scripted: 10EaZy Meter", { 0 });
            meter->setCalibratedDevice (true);
            manager().addSource (std::move (meter));
        }
        deskId = manager().findSourceByName ("Desk")->getSourceId();
        controller.setWindowHooks (Window::createHooks());
        controller.refreshDevices();
    }

    ~MeterWindowTest() override
    {
        controller.restoreFromXml (nullptr);
        controller.shutdown();
        SignalGeneratorEngine::deleteInstance();   // made by refreshDevices
    }

    Window& open()
    {
        controller.setWindowVisible (true);
        EXPECT_NE (controller.getWindow(), nullptr);
        return *dynamic_cast<Window*> (controller.getWindow());
    }

    static juce::Rectangle<int> contentOf (Window& window) { return window.getContentComponent()->getBounds(); }

    SPLEngine engine;
    Controller controller { engine };
    int deskId = 0;
};

TEST_F (MeterWindowTest, ThreeByTwoMetersKeepSquareCells)
{
    start (false);
    controller.setMamDisplayed (false);
    ASSERT_TRUE (controller.setMeterGrid (3, 2));
    auto& window = open();
    auto& constrainer = window.getAspectConstrainer();
    const auto border = window.getContentComponentBorder();
    EXPECT_DOUBLE_EQ (constrainer.getRatio(), 1.5);
    EXPECT_EQ (constrainer.getMinimumWidth() - border.getLeftAndRight(), 300);
    EXPECT_EQ (constrainer.getMinimumHeight() - border.getTopAndBottom(), 200);
    const auto content = contentOf (window);
    EXPECT_EQ (content.getWidth(), content.getHeight() * 3 / 2);
    EXPECT_EQ (window.getGrid().getNumTiles(), 6);
    EXPECT_EQ (window.getName(), "SPL Meters");
}

namespace
{
/** Paints as the screen would and keeps every glyph drawn, with the font it was drawn in. */
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        glyphs.add (glyphNumber);
        font = getFont();
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    juce::Array<int> glyphs;
    juce::Font font;
};
}

// The window of one tile, at its smallest, shows its whole default title in the program's
// look: the glyphs drawn in the title bar are those of "SPL Meters", none cut for an
// ellipsis, in a font no smaller than the look-and-feel's smallest title.
TEST_F (MeterWindowTest, TheDefaultTitleStandsWholeInTheSmallestWindow)
{
    // Kept to the end of the run: components the controller makes may still refer to it.
    static CLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    start (false);
    controller.setMamDisplayed (false);
    ASSERT_TRUE (controller.setMeterGrid (1, 1));
    auto& window = open();
    auto& constrainer = window.getAspectConstrainer();
    window.setSize (constrainer.getMinimumWidth(), constrainer.getMinimumHeight());
    ASSERT_EQ (window.getName(), "SPL Meters");

    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        window.paint (g);
    }
    const auto title = window.getName();
    juce::Array<int> glyphs, wanted;
    juce::Array<float> offsets;
    recorder.font.getGlyphPositions (title, glyphs, offsets);
    ASSERT_EQ (glyphs.size(), title.length());
    for (int i = 0; i < title.length(); ++i)
        if (! juce::CharacterFunctions::isWhitespace (title[i]))
            wanted.add (glyphs[i]);
    EXPECT_EQ (recorder.glyphs, wanted) << "the title is cut at a width of " << window.getWidth();
    EXPECT_GE (recorder.font.getHeight(), Window::titleBarHeight * CLookAndFeel::smallestTitleShare - 0.01f);
    const auto folder = juce::File (VANTOR_ARTEFACT_DIR);
    folder.createDirectory();
    const auto shot = folder.getChildFile ("meters-window-smallest.png");
    shot.deleteFile();
    juce::FileOutputStream out (shot);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (window.createComponentSnapshot (window.getLocalBounds()), out);

    controller.setWindowVisible (false);
    runMessageLoopFor (50);   // what the window leaves behind goes asynchronously
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST_F (MeterWindowTest, TheAverageDisplayIsAnExtraRowOfTheWindow)
{
    start (true);
    ASSERT_TRUE (controller.hasCalibratedMeterDevice());
    ASSERT_TRUE (controller.setMeterGrid (3, 2));
    auto& window = open();
    ASSERT_NE (window.getMamDisplay(), nullptr);
    EXPECT_DOUBLE_EQ (window.getAspectConstrainer().getRatio(), 1.0);
    const auto content = contentOf (window);
    EXPECT_EQ (window.getMamDisplay()->getHeight(), content.getHeight() / 3);
    EXPECT_EQ (window.getMamDisplay()->getBottom(), content.getHeight());
    EXPECT_EQ (window.getMamModel()->getDeviceName(), "Scripted: 10EaZy Meter");
    EXPECT_EQ (window.getMamDisplay()->getSelector().getItemText (0), "In 1");

    // Off again: the window loses a third of its height and keeps its ratio of meters.
    const int before = contentOf (window).getHeight();
    controller.setMamDisplayed (false);
    EXPECT_EQ (window.getMamDisplay(), nullptr);
    EXPECT_DOUBLE_EQ (window.getAspectConstrainer().getRatio(), 1.5);
    EXPECT_EQ (contentOf (window).getHeight(), before - before / 3);
}

TEST_F (MeterWindowTest, OnlyTheAverageDisplayTakesTheWholeContent)
{
    start (true);
    ASSERT_TRUE (controller.setMeterGrid (0, 1));
    auto& window = open();
    ASSERT_NE (window.getMamDisplay(), nullptr);
    EXPECT_DOUBLE_EQ (window.getAspectConstrainer().getRatio(), 0.0);
    EXPECT_EQ (window.getMamDisplay()->getHeight(), contentOf (window).getHeight());
}

TEST_F (MeterWindowTest, NoMetersAndNoAverageDisplayCloseTheWindow)
{
    start (true);
    ASSERT_TRUE (controller.setMeterGrid (1, 1));
    open();
    controller.setMamDisplayed (false);
    ASSERT_TRUE (controller.setMeterGrid (0, 1));
    EXPECT_TRUE (runMessageLoopUntil ([this] { return controller.getWindow() == nullptr; }));
}

TEST_F (MeterWindowTest, ExtraPixelsGoToTheFirstColumnsAndRows)
{
    start (false);
    ASSERT_TRUE (controller.setMeterGrid (3, 2));
    auto& grid = open().getGrid();
    grid.setSize (301, 201);
    const juce::Rectangle<int> expected[] = { { 0, 0, 101, 101 }, { 101, 0, 100, 101 }, { 201, 0, 100, 101 },
                                              { 0, 101, 101, 100 }, { 101, 101, 100, 100 }, { 201, 101, 100, 100 } };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (grid.getTile (i)->getBounds(), expected[i]) << i;
    EXPECT_EQ (grid.getTile (4)->getTileIndex(), 4);
}

TEST_F (MeterWindowTest, TilesShowTheControllersMeters)
{
    start (false);
    ASSERT_TRUE (controller.setMeterGrid (2, 1));
    controller.setMeterMetric (1, SPLMetricId::laeq1, false);
    controller.setMeterName (0, "FOH", false);
    controller.getMeterModel().setRedLimit (100);
    auto& grid = open().getGrid();
    auto* first = grid.getTile (0);
    EXPECT_EQ (first->getNameText(), "FOH");
    EXPECT_EQ (first->getDevice(), deskId);
    EXPECT_EQ (grid.getTile (1)->getMetric(), SPLMetricId::laeq1);
    EXPECT_TRUE (first->isMetering());   // its channel is enabled on a connected device

    // Choosing a metric in a tile's selector changes the meter.
    first->getSelector().setSelectedId (SPLMetricId::splCSlow, juce::sendNotificationSync);
    EXPECT_EQ (controller.getMeterMetric (0), SPLMetricId::splCSlow);
}

TEST_F (MeterWindowTest, AlwaysOnTopIsStoredAndGivenToTheWindow)
{
    start (false);
    ASSERT_TRUE (controller.setMeterGrid (1, 1));
    controller.setAlwaysOnTop (true);
    EXPECT_TRUE (open().isAlwaysOnTop());
    EXPECT_EQ (controller.createXml()->getChildElementAllSubText ("alwaysOnTop", {}), "1");
}

TEST (AspectRatioConstrainerTest, KeepsTheRatioCentredAndBelowTheDisplaysTop)
{
    juce::DocumentWindow window ("W", juce::Colours::black, 0, false);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (22);
    AspectRatioConstrainer constrainer (window);
    const auto border = constrainer.getBorder();
    constrainer.setRatio (1.5);
    constrainer.setUserArea ({ 0, 30, 1920, 1050 });
    constrainer.setSizeLimits (100, 100, 4000, 4000);
    const auto framed = [&] (juce::Rectangle<int> content) { return border.addedTo (content); };

    // Only the bottom edge dragged: the width follows and the window stays centred.
    auto bounds = framed ({ 100, 100, 300, 260 });
    constrainer.checkBounds (bounds, framed ({ 100, 100, 300, 200 }), {}, false, false, true, false);
    EXPECT_EQ (border.subtractedFrom (bounds), juce::Rectangle<int> (55, 100, 390, 260));

    // Only the right edge dragged: the height follows, centred vertically.
    bounds = framed ({ 100, 300, 450, 200 });
    constrainer.checkBounds (bounds, framed ({ 100, 300, 300, 200 }), {}, false, false, false, true);
    EXPECT_EQ (border.subtractedFrom (bounds), juce::Rectangle<int> (100, 250, 450, 300));

    // Above the display's user area: pushed down to its top.
    bounds = framed ({ 100, -50, 300, 200 });
    constrainer.checkBounds (bounds, framed ({ 100, 100, 300, 200 }), {}, false, false, false, false);
    EXPECT_EQ (bounds.getY(), 30);

    // No ratio: only clamped, the dragged left edge keeps the right one in place.
    constrainer.setRatio (0.0);
    bounds = framed ({ 300, 100, 50, 200 });
    constrainer.checkBounds (bounds, framed ({ 200, 100, 150, 200 }), {}, false, true, false, false);
    EXPECT_EQ (bounds.getRight(), framed ({ 300, 100, 50, 200 }).getRight());
    EXPECT_EQ (bounds.getWidth(), 100);
}

TEST (AlarmHandlerTest, ARepeatingAlarmReArmsOnlyWhenFewerThanFourSecondsRemain)
{
    juce::DocumentWindow window ("SPL Meters", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    window.setSize (600, 300);
    BroadbandMeter::AlarmHandler alarms (window);
    juce::int64 time = 50'000;
    alarms.setClock ([&] { return time; });

    alarms.alarmTriggered (1, 95, 5);
    EXPECT_EQ (alarms.getDeadline (0), 55'000);
    alarms.flash();
    EXPECT_EQ (alarms.getLabel (0).getText(), "Alarm 1 - 95 dB");
    EXPECT_TRUE (alarms.getLabel (0).isVisible());
    EXPECT_EQ (window.getBackgroundColour(), juce::Colour (0xffff0000));

    for (const juce::int64 at : { 50'500, 51'000 })   // 4 whole seconds remain: not re-armed
    {
        time = at;
        alarms.alarmTriggered (1, 95, 5);
        EXPECT_EQ (alarms.getDeadline (0), 55'000) << at;
    }
    time = 51'001;   // 3.999 s remain
    alarms.alarmTriggered (1, 95, 5);
    EXPECT_EQ (alarms.getDeadline (0), 56'001);

    alarms.alarmTriggered (2, 90, 2);   // any other number: the second slot
    alarms.flash();
    EXPECT_EQ (alarms.getLabel (1).getText(), "Alarm 2 - 90 dB");

    time = 56'001;
    alarms.flash();
    EXPECT_FALSE (alarms.isFlashing());
    EXPECT_FALSE (alarms.getLabel (0).isVisible());
    EXPECT_EQ (window.getBackgroundColour(), juce::Colours::black);
}

TEST_F (MeterWindowTest, ClipsAndAlarmsFromTheMonitorThreadWhileTheWindowOpensAndCloses)
{
    start (false);
    ASSERT_TRUE (controller.setMeterGrid (2, 2));
    auto* alarm = engine.getAlarm (0);
    ASSERT_NE (alarm, nullptr);
    std::atomic<bool> done { false };
    std::thread monitor ([&]
    {
        // About 1000 clips a second, and an alarm with every tenth.
        for (int i = 0; ! done.load(); ++i)
        {
            engine.clipOccurred (deskId, 1);
            if (i % 10 == 0)
                engine.alarmTriggered (alarm);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    for (int i = 0; i < 50; ++i)
    {
        controller.setWindowVisible (true);
        runMessageLoopFor (10);
        controller.setWindowVisible (false);
        runMessageLoopFor (2);
    }
    done = true;
    monitor.join();
    runMessageLoopFor (50);   // what was posted to deleted windows finds them gone
    EXPECT_EQ (controller.getWindow(), nullptr);
}
}
}
