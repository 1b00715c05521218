// The impulse-response view as a user meets it: a synthetic room decay in a real top-level
// window, its in-graph widgets driven with the mouse through xdotool, checked by what the
// configuration keeps and what the screen shows.

#include "ImpulseViewFixture.h"

#include "graph/CWidgetSlider.h"
#include "graph/CWidgetView.h"
#include "ui/controlbar/dialogs/CImpulseAllBandsDlg.h"
#include "ui/main/ImpulseWavFile.h"

using vantor::test::ImpulseViewFixture;
using vantor::test::runMessageLoopUntil;
using vantor::test::XDriver;

namespace Keys = ConfigKeys::IRAnalysis;

class ImpulseViewWindow : public ImpulseViewFixture
{
protected:
    bool frame (CImpulseComponent& view)
    {
        auto* graph = view.getGraph();
        const int before = graph->getFrameCount();
        graph->repaintGraph();
        return runMessageLoopUntil ([&] { return graph->getFrameCount() > before; }, 20000);
    }

    /** Where a widget of a plot was drawn, in the window's coordinates. */
    juce::Point<int> widgetCentre (CImpulseComponent& view, CGraphPlot& plot, const IWidget& widget)
    {
        const auto bounds = plot.getWidgetBounds (widget);
        auto* graph = view.getGraph();
        const juce::Point<int> inGraph { juce::roundToInt (bounds.getCentreX()), graph->getHeight() - juce::roundToInt (bounds.getCentreY()) };
        return window->getWindow().getLocalPoint (graph, inGraph);
    }

    bool moveTo (juce::Point<int> p)
    {
        return XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (p.x), juce::String (p.y) });
    }

    /** The mouse over the widget until the plot hovers it (a frame picks it). */
    bool hover (CImpulseComponent& view, CGraphPlot& plot, const std::shared_ptr<IWidget>& widget)
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            const auto centre = widgetCentre (view, plot, *widget);
            if (moveTo (centre.translated (1, 1)) && moveTo (centre)
                && runMessageLoopUntil ([&] { frame (view); return plot.getHoveredWidget() == widget; }, 5000))
                return true;
        }
        return false;
    }

    juce::Image shot (const juce::String& name)
    {
        return driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), name);
    }
};

TEST_F (ImpulseViewWindow, DraggingMinStoresTheSpectrographRange)
{
    auto& view = openView ("Impulse view Min");
    loadDecay (view);
    ASSERT_TRUE (frame (view) && frame (view));
    auto* log = plot (view, "IRLog1");
    auto min = view.findWidget ("Min");
    ASSERT_FALSE (log->getWidgetBounds (*min).isEmpty());
    const double before = min->getValueY();

    ASSERT_TRUE (hover (view, *log, min));
    const auto from = widgetCentre (view, *log, *min);
    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "1" }));
    for (int step = 1; step <= 6; ++step)
    {
        ASSERT_TRUE (moveTo (from.translated (0, 10 * step)));
        frame (view);
    }
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));
    // The last value reaches the store once the drag's run of changes pauses.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return stored (Keys::spectroMin) == juce::String (min->getValueY(), 2); }, 5000))
        << stored (Keys::spectroMin) << " " << min->getValueY();
    EXPECT_LT (min->getValueY(), before - 5.0) << "dragged down, the minimum fell";
    EXPECT_EQ (stored (Keys::spectroMax), "-30.00");
    shot ("impulse-view-min-dragged");
}

TEST_F (ImpulseViewWindow, ChoosingFrequencyInASelectorShowsTheResponsePlot)
{
    auto& view = openView ("Impulse view selector");
    loadDecay (view);
    ASSERT_TRUE (frame (view) && frame (view));
    auto* log = plot (view, "IRLog1");
    auto* graph = view.getGraph();
    // The data area of the second shown plot (graph pixels, y up), as the screen shows it.
    const juce::Rectangle<int> area { juce::roundToInt (log->innerLeft()), juce::roundToInt (log->innerBottom()),
                                      juce::roundToInt (log->innerWidth()), juce::roundToInt (log->innerHeight()) };
    const auto region = [&] (const juce::Image& image)
    {
        const auto topLeft = window->getWindow().getLocalPoint (graph, juce::Point<int> (area.getX(), graph->getHeight() - area.getBottom()));
        return image.getClippedImage ({ topLeft.x, topLeft.y, area.getWidth(), area.getHeight() });
    };
    const auto before = region (shot ("impulse-view-log"));

    auto selector = std::dynamic_pointer_cast<CWidgetView> (view.findWidget ("WidgetViewLog1"));
    ASSERT_TRUE (hover (view, *log, selector));
    bool opened = false;
    for (int attempt = 0; attempt < 3 && ! opened; ++attempt)
        opened = XDriver::xdotool ({ "click", "1" })
              && runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 3000);
    ASSERT_TRUE (opened);
    const auto items = vantor::test::openMenuItems();
    ASSERT_EQ (items.size(), 6);
    auto* frequency = items[3];
    const auto p = frequency->getScreenBounds().getCentre();
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return frequency->isMouseOver (true); }, 5000));
    bool closed = false;
    for (int attempt = 0; attempt < 5 && ! closed; ++attempt)
        closed = XDriver::xdotool ({ "click", "1" })
              && runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000);
    ASSERT_TRUE (closed);

    auto* impulse = graph->findView ("ViewImpulse");
    ASSERT_TRUE (runMessageLoopUntil ([&] { frame (view); return impulse->getShownPlots().back()->getKind() == CGraphPlot::impulseFrequencyKind; }, 10000));
    moveTo ({ 5, 5 });
    ASSERT_TRUE (frame (view) && frame (view));
    const auto after = region (shot ("impulse-view-frequency"));

    // The probe: the plot area now shows another picture (a frequency axis and response).
    int differing = 0;
    for (int y = 0; y < before.getHeight(); y += 2)
        for (int x = 0; x < before.getWidth(); x += 2)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                ++differing;
    EXPECT_GT (differing, before.getWidth() * before.getHeight() / 4 / 20) << "at least a twentieth of the area changed";
}

namespace
{
/** Waits for the framework's file dialog of that title and answers it as a user does: a
    click into its file name box, the path typed, Return. Runs on the message thread's timer,
    so it works inside the dialog's own modal loop. */
class DialogTyper : private juce::Timer
{
public:
    void answer (const juce::String& dialogTitle, const juce::String& path)
    {
        title = dialogTitle;
        text = path;
        done = false;
        startTimer (100);
    }

    bool done = false;

private:
    /** The file browser's editable name box. */
    static juce::TextEditor* fileNameBox (juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                if (dynamic_cast<juce::FileBrowserComponent*> (&root) != nullptr && ! editor->isReadOnly() && editor->isShowing())
                    return editor;
            if (auto* found = fileNameBox (*child))
                return found;
        }
        return nullptr;
    }

    static juce::Button* findButton (juce::Component& root, const juce::String& text)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;
            if (auto* found = findButton (*child, text))
                return found;
        }
        return nullptr;
    }

    void timerCallback() override
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        {
            auto* window = juce::TopLevelWindow::getTopLevelWindow (i);
            if (window == nullptr || window->getName() != title || ! window->isShowing() || window->getPeer() == nullptr)
                continue;
            auto* box = fileNameBox (*window);
            if (box == nullptr)
                return;
            stopTimer();
            XDriver driver (*window);
            driver.focus();
            driver.click (*box);
            driver.key ("ctrl+a");
            driver.type (text);
            driver.key ("Return");
            driver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "dialog-" + title.replaceCharacter (' ', '-'));
            // Return takes the typed name; the dialog's button confirms it.
            if (auto* confirm = findButton (*window, title.startsWith ("Save") ? "Save" : "Open"))
                driver.click (*confirm);
            done = true;
            return;
        }
    }

    juce::String title, text;
};
}

TEST_F (ImpulseViewWindow, ImpulseFilesThroughTheRealDialogsAndTheMetadataWindow)
{
    auto& view = openView ("Impulse view files");
    const auto folder = home.getHome().getChildFile ("dialogs");
    folder.createDirectory();

    // A prepared decay with its description.
    loadDecay (view);
    CImpulseComponent::Source source;
    source.recording = true;
    source.measurementDevice = "Mic";
    source.measurementChannel = "in 1";
    view.setSource (source);
    ASSERT_TRUE (view.buildMetadata());
    const auto prepared = folder.getChildFile ("prepared.wav");
    ASSERT_TRUE (view.saveImpulse (prepared.getFullPathName()));
    ASSERT_TRUE (view.getAnalysis().setCaptureLength (1024));   // clears the impulse
    view.impulseArrived (false, {});
    ASSERT_TRUE (frame (view));

    DialogTyper typer;
    typer.answer ("Load Impulse", prepared.getFullPathName());
    EXPECT_TRUE (view.loadImpulse ({}));
    EXPECT_TRUE (typer.done);
    EXPECT_EQ (view.getImpulseName(), "prepared.wav");
    EXPECT_EQ (stored (ConfigKeys::IRAnalysis::lastPath), folder.getFullPathName());

    // The log plot shows the decay: trace pixels in its first tenth, falling off to the right.
    ASSERT_TRUE (frame (view) && frame (view));
    auto* log = plot (view, "IRLog1");
    auto* graph = view.getGraph();
    const auto image = shot ("impulse-view-loaded");
    const auto inWindow = [&] (float xFraction, float yFraction)
    {
        const juce::Point<int> p { juce::roundToInt (log->innerLeft() + xFraction * log->innerWidth()),
                                   graph->getHeight() - juce::roundToInt (log->innerBottom() + yFraction * log->innerHeight()) };
        return window->getWindow().getLocalPoint (graph, p);
    };
    // Share of trace-green pixels in an area of the plot (fractions of its width and height).
    const auto greenShare = [&] (float x0, float x1, float y0, float y1)
    {
        int green = 0, all = 0;
        for (float x = x0; x < x1; x += 0.005f)
            for (float y = y0; y < y1; y += 0.01f)
            {
                const auto p = inWindow (x, y);
                const auto c = image.getPixelAt (p.x, p.y);
                green += c.getGreen() > 120 && c.getRed() < 80 ? 1 : 0;
                ++all;
            }
        return all > 0 ? (double) green / all : 0.0;
    };
    EXPECT_GT (greenShare (0.01f, 0.1f, 0.75f, 1.0f), 0.3) << "the decay starts near the top";
    EXPECT_LT (greenShare (0.75f, 1.0f, 0.0f, 1.0f), 0.01) << "and has died away before 1.5 s";

    // The metadata window: its lines, and Return closes it, also once the user has clicked
    // into the text.
    for (const bool clickIntoText : { false, true })
    {
        view.showMetadata();
        juce::TopLevelWindow* metadata = nullptr;
        ASSERT_TRUE (runMessageLoopUntil ([&]
        {
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); w != nullptr && w->getName() == "Impulse Metadata" && w->isShowing())
                    metadata = w;
            return metadata != nullptr;
        }, 5000));
        juce::Component::SafePointer<juce::Component> metadataWindow (metadata);
        XDriver metadataDriver (*metadata);
        juce::TextEditor* editor = nullptr;
        std::function<void (juce::Component&)> findEditor = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* e = dynamic_cast<juce::TextEditor*> (child))
                    editor = e;
                findEditor (*child);
            }
        };
        findEditor (*metadata);
        ASSERT_NE (editor, nullptr);
        const auto lines = juce::StringArray::fromLines (editor->getText());
        ASSERT_EQ (lines.size(), 7);
        EXPECT_EQ (lines[0], "Version: Vantor v8 8.2.2.1");
        EXPECT_EQ (lines[3], "Mea Device: Mic");
        metadataDriver.focus();
        if (clickIntoText)
        {
            ASSERT_TRUE (metadataDriver.click (*editor));
            ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->hasKeyboardFocus (false); }, 5000)) << "the text takes the focus";
        }
        metadataDriver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), clickIntoText ? "impulse-metadata-text-clicked" : "impulse-metadata-window");
        const bool closed = metadataDriver.keyUntil ("Return", [&] { return metadataWindow == nullptr || ! metadataWindow->isShowing(); });
        EXPECT_TRUE (closed) << "Return closes the window like OK" << (clickIntoText ? ", after a click into the text" : "");
        if (! closed && metadataWindow != nullptr)
            delete metadataWindow.getComponent();
    }

    // The save dialog with a new path: the file holds the impulse.
    const auto saved = folder.getChildFile ("saved.wav");
    typer.answer ("Save Impulse", saved.getFullPathName());
    EXPECT_TRUE (view.saveImpulse ({}));
    EXPECT_TRUE (typer.done);
    ASSERT_TRUE (saved.existsAsFile());
    // The samples of the file loaded, within one step of 24 bits (full scale is 2147483647 of
    // 2^31, so a sample read and written again may come out one step lower).
    ImpulseWavFile::Contents before, after;
    ASSERT_TRUE (ImpulseWavFile::read (prepared, before) && ImpulseWavFile::read (saved, after));
    ASSERT_EQ (after.samples.size(), 96000u);
    EXPECT_EQ (after.bitDepth, 24);
    double worst = 0.0;
    for (size_t i = 0; i < after.samples.size(); ++i)
        worst = std::max (worst, std::abs (after.samples[i] - before.samples[i]));
    EXPECT_LE (worst, 1.0 / 8388608.0 + 1.0e-12);
}

TEST_F (ImpulseViewWindow, AllBandsOpensTheMetricsOfEveryBandOnceAndGoesWithTheView)
{
    auto& view = openView ("Impulse All Bands");
    loadDecay (view);
    auto* button = vantor::test::findNamed<juce::TextButton> (view.getViewControl(), "All Bands");
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (driver->clickUntil (*button, [&] { return view.getAllBandsDialog() != nullptr; }, 20000));
    juce::Component::SafePointer<CImpulseAllBandsDlg> dialog (view.getAllBandsDialog());
    EXPECT_EQ (dialog->getName(), "All Bands");
    EXPECT_TRUE (dialog->isShowing());
    // Broadband, the octaves and the third-octaves of the room, 0.8 s in the octaves.
    EXPECT_GT (dialog->getBandRowCount(), 20);
    int octaves = 0;
    for (int r = 0; r < dialog->getBandRowCount(); ++r)
        if (dialog->getCellText (r, CImpulseAllBandsDlg::bandColumn) == "1 kHz"
            && dialog->getCellText (r, CImpulseAllBandsDlg::filterColumn) == "Oct")
        {
            ++octaves;
            EXPECT_NEAR (dialog->getCellText (r, CImpulseAllBandsDlg::rt60Column).getDoubleValue(), 0.8, 0.03);
        }
    EXPECT_EQ (octaves, 1);
    XDriver (*dialog).screenshot (juce::File (VANTOR_ARTEFACT_DIR), "AllBandsFromTheView");

    // Asked again, the same window comes to the front.
    ASSERT_TRUE (driver->focus());
    ASSERT_TRUE (driver->click (*button));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog != nullptr && dialog->isShowing(); }));
    EXPECT_EQ (view.getAllBandsDialog(), dialog.getComponent());

    // The window goes with the view, whose analysis it reads.
    window.reset();
    EXPECT_EQ (dialog, nullptr);
}
