#pragma once

#include "TestSupport.h"

#include "app/ConfigStore.h"
#include "graph/CGraphMgr.h"
#include "app/ApplicationCommands.h"
#include "graph/GraphViewController.h"
#include "ui/main/CViewMgr.h"
#include "ui/main/ViewAdjuster.h"

#include <gtest/gtest.h>

namespace vantor::test
{
/** A graph controller that writes down the layout and trace requests it gets. */
class RecordingGraphController : public GraphViewController
{
public:
    RecordingGraphController() : GraphViewController ("GraphRecorded") {}

    void setNumPlots (int n) override { calls.add ("plots " + juce::String (n)); }
    void setPlotKindAt (int kind, int index) override { calls.add ("kind " + juce::String (kind) + "@" + juce::String (index)); }
    void setLiveIRVisible (bool on, int kind) override { calls.add ("liveIR " + juce::String ((int) on) + " " + juce::String (kind)); }
    void clearTraces() override { calls.add ("clear"); }
    void restoreTrace (const juce::String& path, int plot, float offset, const juce::String& weighting, bool inverted) override
    {
        calls.add ("restore " + path + " " + juce::String (plot) + " " + juce::String (offset, 2) + " " + weighting + " "
                   + juce::String ((int) inverted));
    }

    juce::StringArray calls;
};

/** A window as the view code sees it: its mode, layout, bars and a recording graph
    controller in both modes; every call is written down. */
class RecordingViewAdjuster : public ViewAdjuster
{
public:
    void showLiveView() override { calls.add ("showLive"); live = true; }
    bool isLiveView() override { return live; }
    void showImpulseView() override { calls.add ("showImpulse"); live = false; }
    bool isImpulseView() override { return ! live; }
    bool isStandardView() override { return ! live || standard; }
    void setStandardView (bool on) override
    {
        calls.add ("standard " + juce::String ((int) on));
        live = true;
        standard = on;
    }
    bool isDataBarVisible() override { return dataBarVisible; }
    void setDataBarVisible (bool show) override { dataBarVisible = show; }
    int getDataBarWidth() override { return dataBarWidth; }
    void setDataBarWidth (int width) override { dataBarWidth = width; }
    juce::String getDataBarState() override { return dataBarState; }
    void setDataBarState (const juce::String& state) override { dataBarState = state; }
    void setUserBarVisible (bool show) override { userBarVisible = show; }
    bool canApplyView (int slot) override { return slot < 9 || tabHasMeasurements; }
    GraphViewController* getGraphViewController() override { return &graph; }

    /** Everything both recorded, the window's calls first. */
    juce::StringArray allCalls() const
    {
        auto all = calls;
        all.addArray (graph.calls);
        return all;
    }

    void forget()
    {
        calls.clear();
        graph.calls.clear();
    }

    RecordingGraphController graph;
    juce::StringArray calls;
    bool live = true, standard = true, dataBarVisible = true, userBarVisible = true, tabHasMeasurements = false;
    int dataBarWidth = -1;
    juce::String dataBarState;
};

/** A fresh home and configuration store for each test; the view manager is made anew. */
class ViewConfigurationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConfigStore::deleteInstance();
        CViewMgr::deleteInstance();
    }

    // After the tests' windows and graphs went: a graph reaches the command manager as it goes.
    ~ViewConfigurationTest() override
    {
        CViewMgr::deleteInstance();
        ConfigStore::deleteInstance();
        CGraphMgr::deleteInstance();
        deleteApplicationCommandManager();
    }

    /** The tags of the children of the element at the path, in document order. */
    static juce::StringArray childTags (const ConfigStore::Path& path)
    {
        juce::StringArray tags;
        if (auto* element = ConfigStore::getInstance()->findPath (path))
            for (auto* child : element->getChildIterator())
                tags.add (child->getTagName());
        return tags;
    }

    static juce::String valueAt (const ConfigStore::Path& path, const juce::String& key)
    {
        juce::String value;
        ConfigStore::getInstance()->getValue (path, key, value, "<missing>");
        return value;
    }

    ScopedFreshHome home;
};
}
