#pragma once

#include "GraphTestWindow.h"
#include "ImpulseTestSupport.h"
#include "StandInCtrlPanelIR.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "app/ApplicationCommands.h"
#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "graph/CGraphPlot.h"
#include "graph/CGraphView.h"
#include "commands/CommandManager.h"
#include "ui/main/CImpulseComponent.h"

namespace vantor::test
{
/** The bytes of a RIFF chunk of a file (after its 8-byte header); empty when missing. */
inline juce::MemoryBlock riffChunk (const juce::MemoryBlock& file, const char* id)
{
    const auto* data = static_cast<const char*> (file.getData());
    /* The walk starts at 12, past the RIFF tag, the file size and the form type. The bound leaves
       room for a whole chunk header, so a file shorter than 20 bytes ends at once with an empty
       block. */
    for (size_t at = 12; at + 8 <= file.getSize();)
    {
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (data + at + 4);
        if (std::memcmp (data + at, id, 4) == 0)
            return { data + at + 8, juce::jmin (size, file.getSize() - at - 8) };
        /* Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes. */
        at += 8 + size + (size & 1);
    }
    return {};
}

/** The impulse view filling a window, with the stand-in control panel. */
class ImpulseViewHost : public juce::Component
{
public:
    ImpulseViewHost()
        : view ("CompIR", [this] (ICtrlPanelIR::Owner& owner)
                {
                    auto made = std::make_unique<StandInCtrlPanelIR> (owner);
                    panel = made.get();
                    return made;
                })
    {
        addAndMakeVisible (view);
    }
    void resized() override { view.setBounds (getLocalBounds()); }

    /* Has to stay declared before view. Members initialise in this order, so a pointer set by the
       factory during the view's construction is not reset to nullptr afterwards. */
    StandInCtrlPanelIR* panel = nullptr;
    CImpulseComponent view;
};

/** The impulse view on the test display with a fresh data folder; the settings of
    "IRAnalysis" are written before the view is made when a test needs them. */
class ImpulseViewFixture : public ::testing::Test
{
protected:
    static constexpr float rate = 48000.0f;

    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    /* Also runs after a skipped SetUp, when the pointers are still null. The button is released in
       case a test stopped in the middle of a drag. The driver goes before the window it was made
       from, and the views go before the singletons they use. */
    void TearDown() override
    {
        XDriver::xdotool ({ "mouseup", "1" });
        juce::PopupMenu::dismissAllActiveMenus();
        driver.reset();
        window.reset();
        host.reset();
        CommandManager::deleteInstance();
        deleteApplicationCommandManager();
        CGraphMgr::deleteInstance();
        CDataMgr::deleteInstance();
        ConfigStore::deleteInstance();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    static void store (const char* key, const juce::String& value)
    {
        ConfigStore::getInstance()->setValue ({ ConfigKeys::IRAnalysis::section }, key, value);
    }

    static juce::String stored (const char* key)
    {
        juce::String value;
        ConfigStore::getInstance()->getValue ({ ConfigKeys::IRAnalysis::section }, key, value, {});
        return value;
    }

    /** The view, not shown. */
    CImpulseComponent& makeView()
    {
        host = std::make_unique<ImpulseViewHost>();
        host->setSize (1200, 800);
        return host->view;
    }

    /** The view in a real top-level window. */
    CImpulseComponent& openView (const juce::String& title, int width = 1200, int height = 800)
    {
        auto content = std::make_unique<ImpulseViewHost>();
        hostInWindow = content.get();
        window = std::make_unique<GraphTestWindow> (title, std::move (content), width, height);
        driver = std::make_unique<XDriver> (window->getWindow());
        EXPECT_TRUE (driver->focus());
        return hostInWindow->view;
    }

    /* Needs makeView or openView to have run; with neither, both pointers are null. The host from
       makeView wins if both exist. */
    ImpulseViewHost& shownHost() { return host != nullptr ? *host : *hostInWindow; }
    StandInCtrlPanelIR& panel() { return *shownHost().panel; }

    /** A room of reverberation time 0.8 s as the view's impulse, n samples at 48 kHz. */
    static void loadDecay (CImpulseComponent& view, int n = 96000)
    {
        /* The decay starts 480 samples in, which is 10 ms at 48 kHz. A failed assertion below
           leaves only this helper, not the calling test. */
        auto x = reverberantImpulse (0.8, n, rate, 480 / (double) rate);
        for (auto& v : x)
            v *= 0.1;
        ASSERT_TRUE (view.getAnalysis().loadImpulse (rate, x.data(), n, 24));
        view.impulseArrived (true, "decay.wav");
    }

    static CGraphPlot* plot (CImpulseComponent& view, const juce::String& name)
    {
        auto* impulse = view.getGraph()->findView ("ViewImpulse");
        return impulse != nullptr ? impulse->findPlot (name) : nullptr;
    }

    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    ScopedFreshHome home;
    std::unique_ptr<ImpulseViewHost> host;
    ImpulseViewHost* hostInWindow = nullptr;
    std::unique_ptr<GraphTestWindow> window;
    std::unique_ptr<XDriver> driver;
};
}
