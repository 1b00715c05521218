// The "SPL History" window as a user meets it: restored layouts, a stored log chosen through
// the file chooser, the legend, the keys, the readout and the warning for a file that is no log,
// in a real top-level window driven with real X input.
#include "GraphTestWindow.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "spl/ISPLMetric.h"
#include "spl/SPLEngine.h"
#include "ui/spl/SPLHistoryWindow.h"

using namespace SPLHistory;
using namespace vantor::test;

namespace
{
const juce::String logPath = testDataFile (VANTOR_TEST_DATA_DIR, "history_log.txt").getFullPathName();

/** The first showing descendant of that type, depth first. */
template <typename Type>
Type* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child); found != nullptr && found->isShowing())
            return found;
        if (auto* deeper = findChild<Type> (*child))
            return deeper;
    }
    return nullptr;
}

struct WindowEvents : IWindow::Listener
{
    void windowClosed (IWindow*) override { ++closed; }
    void splConfigRequested() override { ++configRequests; }
    int closed = 0, configRequests = 0;
};

std::unique_ptr<juce::XmlElement> stateWith (std::initializer_list<std::pair<const char*, juce::var>> attributes)
{
    auto window = std::make_unique<juce::XmlElement> ("splHistoryWindow");
    auto* content = window->createNewChildElement ("splHistoryContent");
    for (auto& [name, value] : attributes)
        content->setAttribute (name, value.toString());
    return window;
}

struct HistoryWindowTest : ::testing::Test
{
    HistoryWindowTest()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~HistoryWindowTest() override
    {
        if (auto* alert = findAlertWindow())
            alert->exitModalState (0);
        runMessageLoopFor (50);
        window.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** A window restored from the state and shown at the screen's top left. */
    Window& open (const juce::XmlElement* state)
    {
        window = std::make_unique<Window> (events, engine);
        window->restoreFromXml (state);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
        driver = std::make_unique<XDriver> (*window);
        return *window;
    }

    ContentComponent& content() { return window->getContent(); }

    /** The window has X's focus and the content the keyboard's. */
    void focusContent()
    {
        ASSERT_TRUE (driver->focus());
        content().grabKeyboardFocus();
        ASSERT_TRUE (runMessageLoopUntil ([this] { return content().hasKeyboardFocus (true); }));
    }

    /** Presses a key until the window shows its effect: on a loaded display X now and then
        drops a key (or its Shift) that arrives while the window is still settling. */
    bool pressUntil (const juce::String& key, const std::function<bool()>& effect)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (driver->key (key) && runMessageLoopUntil (effect, 2000))
                return true;
        return false;
    }

    /** Position of a component inside the window. */
    juce::Point<int> inWindow (juce::Component& c, juce::Point<int> local)
    {
        return window->getLocalPoint (&c, local);
    }

    /** "Browse...", the path typed into the chooser, Return to take it, Return to open it. */
    void chooseFile (const juce::String& path)
    {
        ASSERT_TRUE (driver->focus());
        juce::Button* browse = nullptr;
        for (auto* child : content().getSourceSelection().getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Browse...")
                browse = button;
        ASSERT_NE (browse, nullptr);
        // A click that X delivers before the window has settled is clicked again, as a user would.
        bool shown = false;
        for (int attempt = 0; attempt < 3 && ! shown; ++attempt)
        {
            ASSERT_TRUE (driver->click (*browse));
            shown = runMessageLoopUntil ([] { return isTopModalShowing(); }, 3000);
        }
        ASSERT_TRUE (shown);
        auto* chooser = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (chooser, nullptr);
        XDriver chooserDriver (*chooser->getTopLevelComponent());
        ASSERT_TRUE (chooserDriver.focus());
        auto* browser = findChild<juce::FileBrowserComponent> (*chooser->getTopLevelComponent());
        ASSERT_NE (browser, nullptr);
        auto* fileBox = findChild<juce::TextEditor> (*browser);
        ASSERT_NE (fileBox, nullptr);
        // Typed again when a key went astray or the click into the box came late.
        bool typed = false;
        for (int attempt = 0; attempt < 3 && ! typed; ++attempt)
        {
            ASSERT_TRUE (chooserDriver.click (*fileBox));
            runMessageLoopUntil ([fileBox] { return fileBox->hasKeyboardFocus (false); }, 2000);
            ASSERT_TRUE (chooserDriver.key ("ctrl+a"));
            ASSERT_TRUE (chooserDriver.type (path));
            typed = runMessageLoopUntil ([fileBox, &path] { return fileBox->getText() == path; }, 2000);
        }
        ASSERT_TRUE (typed) << fileBox->getText();
        chooserDriver.screenshot (juce::File (VANTOR_ARTEFACTS_DIR).getChildFile ("spl_ui"), "history-chooser");
        // The first Return takes the typed path (the box then holds the file's name), the next
        // opens it; a Return that X dropped while the chooser settled is pressed again.
        bool taken = false;
        for (int attempt = 0; attempt < 3 && ! taken; ++attempt)
        {
            ASSERT_TRUE (chooserDriver.key ("Return"));
            taken = runMessageLoopUntil ([fileBox, &path] { return fileBox->getText() != path; }, 2000);
        }
        ASSERT_TRUE (taken);
        bool closed = false;
        for (int attempt = 0; attempt < 3 && ! closed; ++attempt)
        {
            ASSERT_TRUE (chooserDriver.key ("Return"));
            closed = runMessageLoopUntil ([chooser] { return juce::Component::getCurrentlyModalComponent() != chooser; }, 4000);
        }
        ASSERT_TRUE (closed);
    }

    RecordingLookAndFeel lookAndFeel;
    ScopedFreshHome home;
    SPLEngine engine;
    WindowEvents events;
    std::unique_ptr<Window> window;
    std::unique_ptr<XDriver> driver;
};
}

TEST_F (HistoryWindowTest, RestoredHeightsAndGraphCountFollowTheStoredState)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the test command's display and xdotool";

    // A primary height of 100 becomes 216.
    open (stateWith ({ { "secondaryPlotVisible", true }, { "primaryPlotHeight", 100 } }).get());
    ASSERT_EQ (content().getNumGraphs(), 2);
    EXPECT_EQ (content().getPrimaryGraph().getHeight(), 216);
    EXPECT_EQ (content().createXml()->getIntAttribute ("primaryPlotHeight"), 216);
    const int twoGraphs = window->getHeight();
    EXPECT_EQ (content().getHeight(), 578);
    driver->screenshot (juce::File (VANTOR_ARTEFACTS_DIR).getChildFile ("spl_ui"), "history-window-two-graphs");

    // One graph: the window is 216 pixels shorter.
    open (stateWith ({ { "secondaryPlotVisible", false } }).get());
    EXPECT_EQ (content().getNumGraphs(), 1);
    EXPECT_EQ (content().getSecondaryGraph(), nullptr);
    EXPECT_EQ (window->getHeight(), twoGraphs - 216);
    EXPECT_FALSE (content().createXml()->hasAttribute ("primaryPlotHeight"));

    // Nothing stored, or another element: two graphs and no user range.
    auto foreign = std::make_unique<juce::XmlElement> ("somethingElse");
    for (const juce::XmlElement* state : { (const juce::XmlElement*) nullptr, (const juce::XmlElement*) foreign.get() })
    {
        open (state);
        EXPECT_EQ (content().getNumGraphs(), 2);
        EXPECT_EQ (content().getUserRange(), LevelRange {});
    }
}

TEST_F (HistoryWindowTest, TheSplitterDraggedByTheMouseMovesHeightBetweenTheGraphsAndIsKept)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the test command's display and xdotool";

    open (stateWith ({ { "secondaryPlotVisible", true }, { "primaryPlotHeight", 216 } }).get());
    window->setSize (window->getWidth(), window->getHeight() + 200);
    ASSERT_TRUE (driver->focus());
    auto& splitter = content().getSplitter();
    auto& primary = content().getPrimaryGraph();
    auto* secondary = content().getSecondaryGraph();
    ASSERT_NE (secondary, nullptr);
    EXPECT_TRUE (splitter.isStacked());
    const int secondaryHeight = secondary->getHeight();

    // Pressed beside the arrow button, dragged 50 pixels down in two steps.
    const auto from = inWindow (splitter, { 20, 6 });
    const auto id = driver->getWindowId();
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (from.x), juce::String (from.y), "mousedown", "1" }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (from.x), juce::String (from.y + 25) }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (from.x), juce::String (from.y + 50), "mouseup", "1" }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return primary.getHeight() == 266; })) << primary.getHeight();
    EXPECT_EQ (secondary->getHeight(), secondaryHeight - 50);
    EXPECT_EQ (splitter.getY(), primary.getBottom() - 1);
    EXPECT_EQ (content().getSplitterArrow().getParentComponent(), &splitter);
    EXPECT_EQ (content().createXml()->getIntAttribute ("primaryPlotHeight"), 266);
    driver->screenshot (juce::File (VANTOR_ARTEFACTS_DIR).getChildFile ("spl_ui"), "history-splitter-dragged");

    // A taller window keeps the user's primary height.
    window->setSize (window->getWidth(), window->getHeight() + 20);
    EXPECT_EQ (primary.getHeight(), 266);
    EXPECT_EQ (secondary->getHeight(), secondaryHeight - 30);
}

TEST_F (HistoryWindowTest, PlusNarrowsTheUserRangeToAtLeastOneDecibelOnlyWithTwoGraphs)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the test command's display and xdotool";

    open (stateWith ({ { "userRangeStart", 60.0 }, { "userRangeEnd", 61.5 } }).get());
    focusContent();
    ASSERT_TRUE (pressUntil ("plus", [this] { return content().getUserRange().maximum != 61.5f; }));
    EXPECT_EQ (content().getUserRange(), (LevelRange { 60.25f, 61.25f }));
    ASSERT_TRUE (pressUntil ("minus", [this] { return content().getUserRange().minimum != 60.25f; }));
    EXPECT_EQ (content().getUserRange(), (LevelRange { 59.25f, 62.25f }));

    open (stateWith ({ { "secondaryPlotVisible", false }, { "userRangeStart", 60.0 }, { "userRangeEnd", 61.5 } }).get());
    focusContent();
    ASSERT_TRUE (driver->key ("plus"));
    ASSERT_TRUE (driver->key ("n"));   // then N shows the secondary graph: the plus came first
    ASSERT_TRUE (runMessageLoopUntil ([this] { return content().getNumGraphs() == 2; }));
    EXPECT_EQ (content().getUserRange(), (LevelRange { 60.0f, 61.5f }));
    EXPECT_EQ (content().getHeight(), 578);
}

TEST_F (HistoryWindowTest, AStoredLogOpensThroughTheChooserAndShowsItsLevelsStatisticsAndReadout)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the test command's display and xdotool";

    open (stateWith ({ { "secondaryPlotVisible", false } }).get());
    chooseFile (logPath);
    auto& proxy = content().getProxy();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return proxy.getNumSources() == 1; }));
    auto* front = proxy.getSourceAt (0);
    EXPECT_EQ (front->getMetricId(), SPLMetricId::splFast);   // the preferred metric
    EXPECT_EQ (content().getPrimaryGraph().getSources()[0], front);
    EXPECT_EQ (content().getSourceSelection().getComboBox().getSelectedId(), -1);
    EXPECT_EQ (content().getSourceSelection().getCurrentPath(), logPath);
    EXPECT_FALSE (content().getAnalysis().isAddNoteVisible());   // a finished log
    ASSERT_TRUE (runMessageLoopUntil ([this] { return content().getAnalysis().areValuesVisible(); }));
    EXPECT_EQ (content().getAnalysis().getValueText (0), juce::String (front->getMaxValue(), 1));

    // The mouse over the middle of the plot: the readout names that point of the front metric.
    auto& plot = content().getPrimaryGraph().getPlot();
    // From outside the plot onto it, so that the plot sees the mouse arrive wherever it was.
    const auto middle = inWindow (plot, { plot.getWidth() / 2, plot.getHeight() / 2 });
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), "5", "5" }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (middle.x), juce::String (middle.y) }));
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (middle.x + 3), juce::String (middle.y) }));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return content().getReadout().getText().isNotEmpty(); }));
    const auto text = content().getReadout().getText();
    bool found = false;
    for (int i = 0; i < front->getNumPoints() && ! found; ++i)
        found = text == ReadoutComponent::formatPoint (front->getValue (i), front->getName(), front->getTime (i), false);
    EXPECT_TRUE (found) << text;
    EXPECT_TRUE (text.contains (" dB " + front->getName() + " (")) << text;
    EXPECT_TRUE (text.endsWith (", 2026)")) << text;
    driver->screenshot (juce::File (VANTOR_ARTEFACTS_DIR).getChildFile ("spl_ui"), "history-window-log");
}

TEST_F (HistoryWindowTest, TheLegendListsEveryMetricButFsPeakEscapeClosesItAndAnotherMetricReplacesTheFront)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the test command's display and xdotool";

    open (stateWith ({ { "secondaryPlotVisible", false } }).get());
    chooseFile (logPath);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return content().getProxy().getNumSources() == 1; }));

    // The drop-down button, 110 to 10 pixels from the plot's right and 10 to 25 from its top.
    auto& plot = content().getPrimaryGraph().getPlot();
    const auto openLegend = [&]
    {
        ASSERT_TRUE (driver->click (inWindow (plot, { plot.getWidth() - 40, 17 })));
        ASSERT_TRUE (runMessageLoopUntil ([this] { return content().getLegend() != nullptr && content().getLegend()->isShowing(); }));
    };
    driver->screenshot (juce::File (VANTOR_ARTEFACTS_DIR).getChildFile ("spl_ui"), "history-before-legend");
    openLegend();
    auto* legend = content().getLegend();
    const auto* parser = content().getProxy().getParser();
    int listable = 0;
    for (int i = 0; i < parser->getNumMetrics(); ++i)
        listable += parser->getMetricId (i) != SPLMetricId::fsPeak ? 1 : 0;
    EXPECT_EQ (legend->getNumItems(), listable);
    EXPECT_GE (listable, 12);
    bool checkedFront = false;
    for (int i = 0; i < legend->getNumItems(); ++i)
    {
        EXPECT_NE (legend->getItem (i)->getMetricId(), SPLMetricId::fsPeak);
        if (legend->getItem (i)->getMetricId() == SPLMetricId::splFast)
            checkedFront = legend->getItem (i)->isSelected();
    }
    EXPECT_TRUE (checkedFront);

    XDriver legendDriver (*legend);
    ASSERT_TRUE (legendDriver.focus());
    legendDriver.screenshot (juce::File (VANTOR_ARTEFACTS_DIR).getChildFile ("spl_ui"), "history-legend");
    ASSERT_TRUE (legendDriver.key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return content().getLegend() == nullptr; }));

    // With one graph, checking LAeq 1 replaces the front metric.
    openLegend();
    legend = content().getLegend();
    LegendItem* laeq = nullptr;
    for (int i = 0; i < legend->getNumItems(); ++i)
        if (legend->getItem (i)->getMetricId() == SPLMetricId::laeq1)
            laeq = legend->getItem (i);
    ASSERT_NE (laeq, nullptr);
    XDriver itemDriver (*legend);
    ASSERT_TRUE (itemDriver.click (legend->getLocalPoint (laeq, laeq->getSquare().getCentre())));
    ASSERT_TRUE (runMessageLoopUntil ([this] { return content().getProxy().getSourceAt (0)->getMetricId() == SPLMetricId::laeq1; }));
    EXPECT_EQ (content().getProxy().getNumSources(), 1);
    EXPECT_EQ (content().getPrimaryGraph().getSources().size(), 1);
    EXPECT_EQ (content().getPrimaryGraph().getSources()[0]->getMetricId(), SPLMetricId::laeq1);
}

TEST_F (HistoryWindowTest, CursorKeysMoveTheTimeWindowByARowAndStopAtTheViewsEdges)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the test command's display and xdotool";

    open (stateWith ({}).get());
    chooseFile (logPath);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return content().getProxy().getNumSources() == 1; }));
    auto& primary = content().getPrimaryGraph();
    const auto view = primary.getTimeRange();
    const float row = 1000.0f / (float) (view.end - view.start);   // one-second rows
    primary.setTimeWindowRange (0.5f, 0.5f + 10.0f * row);

    focusContent();
    bool moved = false;
    for (int attempt = 0; attempt < 3 && ! moved; ++attempt)
    {
        focusContent();
        ASSERT_TRUE (driver->key ("Right"));
        moved = runMessageLoopUntil ([&] { return primary.getTimeWindowRange().first != 0.5f; }, 3000);
    }
    ASSERT_TRUE (moved);
    EXPECT_NEAR (primary.getTimeWindowRange().first, 0.5f + row, 1e-6f);
    EXPECT_NEAR (primary.getTimeWindowRange().second - primary.getTimeWindowRange().first, 10.0f * row, 1e-5f);
    // The secondary graph shows the selected span.
    EXPECT_EQ (content().getSecondaryGraph()->getTimeRange(), content().getSelectedSpan());

    // Far more rows than there is room: the span stops at the right edge, then at the left.
    // Presses lost while the window had no focus are made up by another burst: more presses
    // than there is room for change nothing at the edge.
    const auto pressRepeatedly = [&] (const juce::String& key, int times, const std::function<bool()>& atEdge)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            focusContent();
            juce::StringArray presses { "key" };
            for (int i = 0; i < times; ++i)
                presses.add (key);
            if (XDriver::xdotool (presses) && runMessageLoopUntil (atEdge, 10000))
                return true;
        }
        return false;
    };
    ASSERT_TRUE (pressRepeatedly ("Right", 70, [&] { return primary.getTimeWindowRange().second == 1.0f; }));
    EXPECT_NEAR (primary.getTimeWindowRange().first, 1.0f - 10.0f * row, 1e-5f);
    ASSERT_TRUE (pressRepeatedly ("Left", 130, [&] { return primary.getTimeWindowRange().first == 0.0f; }));
    EXPECT_NEAR (primary.getTimeWindowRange().second, 10.0f * row, 1e-5f);
    driver->screenshot (juce::File (VANTOR_ARTEFACTS_DIR).getChildFile ("spl_ui"), "history-time-window");

    // The end handle dragged with the mouse far to the left stops a handle's width after the
    // start; the statistics follow the span.
    auto& plot = primary.getPlot();
    const auto handleAt = inWindow (plot, { juce::roundToInt (10.0f * row * (float) plot.getWidth()), plot.getHeight() - 16 });
    const auto id = driver->getWindowId();
    const auto leftEdge = inWindow (plot, { 2, plot.getHeight() - 16 });
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", "--window", id, juce::String (handleAt.x), juce::String (handleAt.y), "mousedown", "1",
                                     "mousemove", "--window", id, juce::String (leftEdge.x), juce::String (leftEdge.y), "mouseup", "1" }));
    const float handle = 16.0f / (float) plot.getWidth();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return std::abs (primary.getTimeWindowRange().second - handle) < 1e-5f; }));
    EXPECT_EQ (primary.getTimeWindowRange().first, 0.0f);
}

TEST_F (HistoryWindowTest, AFileThatIsNoLogLeavesTheWindowEmptyWithAWarning)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the test command's display and xdotool";

    auto notes = home.getHome().getChildFile ("shopping.txt");
    notes.replaceWithText ("milk\r\nbread\r\n");
    open (nullptr);
    chooseFile (notes.getFullPathName());
    ASSERT_TRUE (runMessageLoopUntil ([] { return findAlertWindow() != nullptr; }));
    ASSERT_EQ (lookAndFeel.alerts.size(), 1);
    EXPECT_EQ (lookAndFeel.alerts[0], "Vantor v8|The file " + notes.getFullPathName()
                                      + " was not recognized as a valid log file.  Please select another file.|"
                                      + juce::String ((int) juce::MessageBoxIconType::WarningIcon));
    EXPECT_EQ (content().getProxy().getParser(), nullptr);
    EXPECT_EQ (content().getSourceSelection().getComboBox().getSelectedId(), -1);
    EXPECT_FALSE (content().getAnalysis().isAddNoteVisible());
    EXPECT_FALSE (content().getAnalysis().isResetLeqVisible());
    XDriver (*findAlertWindow()).screenshot (juce::File (VANTOR_ARTEFACTS_DIR).getChildFile ("spl_ui"), "history-not-a-log");
}

// At the window's smallest width every text of the analysis strip stands whole in its own box:
// no caption, value, field or button covers another, and each caption's text fits its label.
TEST_F (HistoryWindowTest, TheAnalysisStripsTextsStandApartAtTheSmallestWidth)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the test command's display and xdotool";
    open (nullptr);
    ASSERT_TRUE (driver->focus());
    auto& analysis = content().getAnalysis();
    ASSERT_EQ (window->getWidth(), window->getConstrainer()->getMinimumWidth());
    // The values show once a log is analysed; at rest only their captions do: all are measured,
    // the strip's background left out.
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> boxes;
    for (auto* child : analysis.getChildren())
    {
        juce::String text;
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            text = label->getText();
            if (text.isNotEmpty())
            {
                const int needed = juce::roundToInt (label->getFont().getStringWidthFloat (text)) + label->getBorderSize().getLeftAndRight();
                EXPECT_LE (needed, label->getWidth()) << "\"" << text << "\" is cut";
            }
        }
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            text = button->getButtonText();
        else if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
            text = child->getName();
        else
            continue;   // the strip's background
        boxes.emplace_back (text.isEmpty() ? child->getName() : text, child->getBounds());
    }
    ASSERT_EQ (boxes.size(), 13u);
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        EXPECT_TRUE (analysis.getLocalBounds().contains (boxes[i].second)) << boxes[i].first << " leaves the strip";
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE (boxes[i].second.intersects (boxes[j].second)) << boxes[i].first << " and " << boxes[j].first << " overlap";
    }
    driver->screenshot (juce::File (VANTOR_ARTEFACTS_DIR).getChildFile ("spl_ui"), "history-smallest-width");
}

TEST (HistoryReadout, TheTextNamesLevelMetricAndTimeWithTheLogsDecimalMark)
{
    const auto time = juce::Time (2026, 11, 17, 14, 5, 3, 0, true).toMilliseconds();
    struct Case { float dB; const char* name; bool comma; const char* text; };
    for (const Case c : { Case { 77.3f, "SPL A Fast", false, "77.3 dB SPL A Fast (14:05:03 December 17, 2026)" },
                          Case { -12.04f, "dB FS Max", false, "-12.0 dB FS Max (14:05:03 December 17, 2026)" },
                          Case { 77.3f, "LAeq 1", true, "77,3 dB LAeq 1 (14:05:03 December 17, 2026)" } })
        EXPECT_EQ (ReadoutComponent::formatPoint (c.dB, c.name, time, c.comma), c.text);
}
