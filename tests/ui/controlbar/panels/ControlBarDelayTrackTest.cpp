// The control bar's delay-tracking toggle, as the live view's command uses it: it acts on the
// active row of the transfer-function panel only while that panel is shown.

#include "../ControlBarWindowFixture.h"

#include "data/CMeasurementLive.h"
#include "ui/controlbar/CMeasurementCtrl.h"
#include "ui/controlbar/ControlBar.h"
#include "ui/controlbar/panels/CCtrlPanel.h"
#include "ui/controlbar/panels/CGroupCtrl.h"

using vantor::test::ControlBarWindowFixture;
using vantor::test::runMessageLoopUntil;

namespace
{
/** The graph at the left and the control-bar column beside it. */
class ColumnBench : public juce::Component
{
public:
    ColumnBench()
    {
        addAndMakeVisible (graph);
        addAndMakeVisible (bar);
    }
    void resized() override
    {
        graph.setBounds (0, 0, 500, getHeight());
        bar.setBounds (510, 0, ControlBar::width, getHeight());
    }
    CGraph graph { "GraphLive" };
    ControlBar bar { "Control Bar", &graph };
};
}

class ControlBarDelayTrack : public ControlBarWindowFixture
{
};

TEST_F (ControlBarDelayTrack, TogglesTheActiveTransferFunctionRowOnlyWhileItsPanelShows)
{
    auto content = std::make_unique<ColumnBench>();
    auto* bench = content.get();
    bench->bar.setIconFactory (&icons);
    openWindow ("Control bar delay tracking", std::move (content), bench->graph, 700, 640);

    ASSERT_TRUE (manager().createMeasurement ("Tab", 1, 16384, "Pair", generatorSource, loopbackChannel, generatorSource,
                                              loopbackChannel));
    auto* group = manager().findGroup ("Tab");
    auto* pair = dynamic_cast<CMeasurementLive*> (group->findMeasurementByName ("Pair"));
    ASSERT_NE (pair, nullptr);
    juce::StringPairArray tabs;
    tabs.set (group->getUuidString(), "Tab");
    auto& response = bench->bar.getResponsePanel();
    response.setGroups (tabs);
    response.selectGroup (juce::Uuid (group->getUuidString()));
    auto* rows = dynamic_cast<CGroupCtrl*> (ConfigurableComponent::findFirstChildByName (&response, "groupCtrl_1"));
    ASSERT_NE (rows, nullptr);

    // Started from the transfer-function panel: the row's trace comes to the front and the
    // row becomes the program's active row.
    bench->bar.showPanel (2);
    ASSERT_TRUE (switchGenerator (true));
    auto* start = dynamic_cast<juce::Button*> (findDescendant (response, "BtnStart"));
    ASSERT_NE (start, nullptr);
    ASSERT_TRUE (driver->click (*start));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return pair->isRunning(); }, 10000)) << alerts.joinIntoString ("\n");
    auto* row = dynamic_cast<CMeasurementCtrl*> (
        ConfigurableComponent::findFirstChildByName (rows->getViewport().getViewedComponent(), pair->getId()));
    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return rows->getActiveRowName() == pair->getId(); }, 5000));
    ASSERT_FALSE (pair->isDelayTracking());
    bench->bar.showPanel (1);

    // The toggle runs at once. While the spectrum panel shows, nothing happens.
    bench->bar.toggleDelayTrack();
    EXPECT_FALSE (pair->isDelayTracking());

    bench->bar.showPanel (2);
    bench->bar.toggleDelayTrack();
    EXPECT_TRUE (pair->isDelayTracking());
    bench->bar.toggleDelayTrack();
    EXPECT_FALSE (pair->isDelayTracking());
    EXPECT_TRUE (screenshot ("ControlBarResponsePanel").isValid());
    manager().stopAllMeasurements();
}
