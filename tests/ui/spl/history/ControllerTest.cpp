// The SPL history controller: the window's life, its stored placement fitted to the displays,
// and the "splHistoryController" section.
#include "TestSupport.h"

#include "ui/spl/SPLHistoryController.h"
#include "ui/widgets/GraphOptionsModel.h"

using namespace SPLHistory;

namespace
{
/** Stands in for the history window: a document window on the desktop (its placement is the
    window system's), whose content state is one attribute. */
class FakeWindow : public IWindow
{
public:
    explicit FakeWindow (IWindow::Listener& windowListener)
        : IWindow ("SPL History", juce::Colours::black, juce::DocumentWindow::allButtons, true), listener (windowListener)
    {
        setBounds (0, 0, 640, 480);
    }
    ~FakeWindow() override { ++deleted; }

    std::unique_ptr<juce::XmlElement> createXml() override
    {
        auto element = std::make_unique<juce::XmlElement> ("splHistoryWindow");
        element->setAttribute ("compression", compression);
        return element;
    }
    void restoreFromXml (const juce::XmlElement* element) override
    {
        restored = true;
        compression = element != nullptr ? element->getIntAttribute ("compression", 1) : 1;
    }
    void setModel (IDataModel* m) override { model = m; }
    void setIconFactory (IIconFactory*) override {}
    void closeButtonPressed() override { listener.windowClosed (this); }

    IWindow::Listener& listener;
    int compression = 1;
    bool restored = false;
    IDataModel* model = nullptr;
    static inline int deleted = 0;
};

/** Displays as a list of user areas; a point on none gets the first. */
Controller::DisplayAreaLookup displays (std::vector<juce::Rectangle<int>> areas)
{
    return [areas] (juce::Point<int> point)
    {
        for (const auto& area : areas)
            if (area.contains (point))
                return area;
        return areas.front();
    };
}

struct ControllerFixture : ::testing::Test
{
    ControllerFixture()
    {
        controller.setWindowFactory ([this] (IWindow::Listener& listener, ISPLEngine*)
        {
            auto window = std::make_unique<FakeWindow> (listener);
            lastWindow = window.get();
            return window;
        });
        // The test display is 1600 x 1000: two fake displays side by side.
        controller.setDisplayAreaLookup (displays ({ { 0, 0, 800, 1000 }, { 800, 0, 800, 1000 } }));
    }

    Controller controller { nullptr };
    FakeWindow* lastWindow = nullptr;
};
}

TEST_F (ControllerFixture, VisibleWithoutAPlacementOpensCentredOnTheOrigin)
{
    const auto section = juce::parseXML (R"(<splHistoryController windowVisible="1"/>)");
    controller.restoreFromXml (section.get());
    ASSERT_TRUE (controller.isWindowOpen());
    EXPECT_EQ (lastWindow->getBounds().getCentre(), juce::Point<int> (0, 0));
    EXPECT_TRUE (lastWindow->restored);
    EXPECT_EQ (lastWindow->compression, 1);   // no content state: the defaults
    EXPECT_TRUE (lastWindow->isVisible());
}

TEST_F (ControllerFixture, AFullScreenWindowWhoseDisplayWentReopensFullScreenOnTheDisplayOfItsCentre)
{
    // Stored on a 1920 x 1080 display that has gone; its centre (1400, 400) now lies on the
    // right display, 800 wide: too wide, so it takes that display's x and width.
    const auto section = juce::parseXML (R"(<splHistoryController windowVisible="1" windowState="fs 900 100 1000 600")"
                                         R"( windowReference="0 0 1920 1080"><splHistoryWindow compression="4"/></splHistoryController>)");
    controller.restoreFromXml (section.get());
    ASSERT_TRUE (controller.isWindowOpen());
    EXPECT_TRUE (lastWindow->isFullScreen());
    // The framework adds the window frame on Linux (none without a window manager).
    EXPECT_EQ (lastWindow->getWindowStateAsString(), "fs 800 100 800 600 frame 0 0 0 0");
    EXPECT_EQ (lastWindow->compression, 4);
}

TEST (ControllerFitting, AStoredPlacementIsFittedToTheDisplayHoldingItsCentre)
{
    const auto lookup = displays ({ { 0, 0, 1600, 1000 }, { 1600, 0, 1024, 768 } });
    struct Case { const char* state; juce::Rectangle<int> reference; const char* fitted; };
    const Case cases[] {
        { "100 100 800 600", { 0, 0, 1600, 1000 }, "100 100 800 600" },            // same display: kept
        { "fs 100 100 800 600", { 0, 0, 1600, 1000 }, "fs 100 100 800 600" },
        { "100 100 800 600", { 0, 0, 1920, 1080 }, "400 200 800 600" },            // fits: centred
        { "1700 50 1200 500", { 1600, 0, 1920, 1080 }, "1600 50 1024 500" },       // too wide only
        { "1700 0 600 900", { 1600, 0, 1920, 1080 }, "1700 0 600 768" },           // too tall only
        { "1650 10 1100 900", { 1600, 0, 1920, 1080 }, "1600 0 1024 768" },        // both
        { "fs 1650 10 1100 900", { 0, 0, 0, 0 }, "fs 1600 0 1024 768" },           // never captured
        { "1650 10 1100 900 frame 28 2 2 2", { 0, 0, 0, 0 }, "1600 0 1024 768 frame 28 2 2 2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Controller::fitWindowState (c.state, c.reference, lookup), juce::String (c.fitted)) << c.state;
}

TEST_F (ControllerFixture, TheSectionIsWrittenAsStoredAndKeptWhileTheWindowIsClosed)
{
    controller.openWindow ({ 400, 500 });
    ASSERT_TRUE (controller.isWindowOpen());
    lastWindow->setBounds (100, 120, 640, 480);
    lastWindow->compression = 3;

    const auto open = controller.createXml();
    EXPECT_EQ (open->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               R"(<splHistoryController windowVisible="1" windowState="100 120 640 480 frame 0 0 0 0" windowReference="0 0 800 1000">)"
               R"(<splHistoryWindow compression="3"/></splHistoryController>)");

    const int deletedBefore = FakeWindow::deleted;
    controller.closeWindow();
    EXPECT_FALSE (controller.isWindowOpen());
    EXPECT_EQ (FakeWindow::deleted, deletedBefore + 1);
    controller.closeWindow();   // closed: nothing
    const auto closed = controller.createXml();
    EXPECT_EQ (closed->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               R"(<splHistoryController windowVisible="0" windowState="100 120 640 480 frame 0 0 0 0" windowReference="0 0 800 1000">)"
               R"(<splHistoryWindow compression="3"/></splHistoryController>)");

    // Reopened where it was, with its content state.
    controller.openWindow ({ 0, 0 });
    EXPECT_EQ (lastWindow->getBounds(), juce::Rectangle<int> (100, 120, 640, 480));
    EXPECT_EQ (lastWindow->compression, 3);

    // Shutdown: store, then restore with none, which closes the window and forgets the state.
    const auto stored = controller.createXml();
    controller.restoreFromXml (nullptr);
    EXPECT_FALSE (controller.isWindowOpen());
    EXPECT_EQ (controller.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               R"(<splHistoryController windowVisible="0" windowState="" windowReference="0 0 0 0"/>)");

    // The next start: open again, in place.
    controller.restoreFromXml (stored.get());
    ASSERT_TRUE (controller.isWindowOpen());
    EXPECT_EQ (lastWindow->getBounds(), juce::Rectangle<int> (100, 120, 640, 480));
}

TEST_F (ControllerFixture, AForeignSectionLeavesTheWindowClosedWithNoState)
{
    controller.openWindow ({ 400, 500 });
    const auto foreign = juce::parseXML (R"(<splEngine windowVisible="1" windowState="1 2 300 400"/>)");
    controller.restoreFromXml (foreign.get());
    EXPECT_FALSE (controller.isWindowOpen());
    EXPECT_TRUE (controller.getWindowState().isEmpty());
    EXPECT_EQ (controller.getXmlTag(), "splHistoryController");
}

TEST_F (ControllerFixture, TheWindowsCloseButtonClosesItAndTheModelReachesIt)
{
    GraphOptionsModel model;
    controller.setModel (&model);
    controller.openWindow ({ 400, 500 });
    ASSERT_TRUE (controller.isWindowOpen());
    EXPECT_EQ (lastWindow->model, &model);
    lastWindow->compression = 2;

    lastWindow->closeButtonPressed();
    EXPECT_FALSE (controller.isWindowOpen());
    EXPECT_TRUE (controller.createXml()->getChildByName ("splHistoryWindow") != nullptr);
    EXPECT_EQ (controller.createXml()->getChildByName ("splHistoryWindow")->getIntAttribute ("compression"), 2);
}
