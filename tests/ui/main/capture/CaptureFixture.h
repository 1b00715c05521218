#pragma once

#include "StandInCtrlPanelIR.h"
#include "TestSupport.h"

#include "app/ApplicationCommands.h"
#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "app/Localiser.h"
#include "audio/CDAMgr.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "graph/CGraphMgr.h"
#include "commands/CommandManager.h"
#include "ui/main/CImpulseComponent.h"
#include "ui/main/ImpulseWavFile.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantor::test
{
/** Notes every alert the localiser lets through and whether it came on the message thread. */
struct AlertLog : Localiser::Presenter
{
    void showAlert (const juce::String& text) override { add (text); }
    void showAlertAsync (const juce::String& text, std::function<void()> onClosed) override
    {
        add (text);
        if (onClosed)
            onClosed();
    }
    bool askYesNo (const juce::String&) override { return false; }
    void askYesNoAsync (const juce::String&, std::function<void (bool)> onAnswer) override { onAnswer (false); }

    void add (const juce::String& text)
    {
        const juce::ScopedLock sl (lock);
        texts.add (text);
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
        times.push_back (juce::Time::getMillisecondCounterHiRes());
    }
    juce::StringArray getTexts() const { const juce::ScopedLock sl (lock); return texts; }

    juce::CriticalSection lock;
    juce::StringArray texts;
    std::vector<bool> onMessageThread;
    std::vector<double> times;
};

/** The impulse view with the stand-in control panel, not on the screen. */
struct CaptureViewHost : juce::Component
{
    CaptureViewHost()
        : view ("CompIR", [this] (ICtrlPanelIR::Owner& owner)
                {
                    auto made = std::make_unique<StandInCtrlPanelIR> (owner);
                    panel = made.get();
                    return made;
                })
    {
        addAndMakeVisible (view);
        setSize (1200, 800);
        view.setBounds (getLocalBounds());
    }

    StandInCtrlPanelIR* panel = nullptr;
    CImpulseComponent view;
};

/** A device listener that only keeps channels of its device active. */
struct ChannelKeeper : IDeviceListener
{
    explicit ChannelKeeper (juce::BigInteger channels) : needed (channels) {}
    void audioBlockReceived (const juce::String&, const float* const*, int, int, float, int) override {}
    void getRequiredChannels (juce::BigInteger& channels) override { channels |= needed; }
    void activeChannelsChanged (const juce::String&, juce::BigInteger) override {}
    juce::BigInteger needed;
};

/** The localised text of an alert key as the view shows it. */
inline juce::String localisedText (const juce::String& key)
{
    return key.isEmpty() ? juce::String() : Localiser::getInstance()->getText (key, Localiser::alertDefault);
}

/** The "bext" description of a WAV file the view wrote; empty when it cannot be read. */
inline juce::String descriptionOf (const juce::File& file)
{
    ImpulseWavFile::Contents contents;
    return ImpulseWavFile::read (file, contents) ? contents.metadata[juce::WavAudioFormat::bwavDescription] : juce::String();
}

/** Loads the program's texts and records alerts; every singleton the view reaches goes
    after the test. */
struct ScopedCaptureServices
{
    ScopedCaptureServices()
    {
        auto* localiser = new Localiser();
        localiser->loadFile (juce::File (VANTOR_RESOURCES_DIR).getChildFile (Localiser::fileName));
        Localiser::setInstance (localiser);
        auto presenter = std::make_unique<AlertLog>();
        alerts = presenter.get();
        localiser->setPresenter (std::move (presenter));
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~ScopedCaptureServices()
    {
        CommandManager::deleteInstance();
        deleteApplicationCommandManager();
        CGraphMgr::deleteInstance();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    AlertLog* alerts = nullptr;   // owned by the localiser
};
}
