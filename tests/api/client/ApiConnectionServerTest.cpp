// The client against our own server, in this process on a free port of 127.0.0.1: every request
// of the own kind comes back through the client's conversions.

#include "../ServedRoomTabTest.h"
#include "../../data/StartStopFixture.h"

#include "api/CAPIMgr.h"
#include "api/client/ApiConnection.h"
#include "app/ApplicationCommands.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/MeasurementGroup.h"
#include "dsp/IAverage.h"
#include "dsp/IBanding.h"
#include "dsp/ISmoothing.h"
#include "traces/ITrace.h"
#include "ui/library/CTraceCtrlPanel.h"

#include <future>

namespace vantor::test
{
namespace
{
/** The served tab "Room" and a connection of the own kind to its server. */
class ApiConnectionToOwnServer : public ServedRoomTabTest
{
protected:
    // The client is destroyed before the base class takes its own parts down, so the teardown does
    // not run with this connection still open.
    void TearDown() override
    {
        connection.reset();
        ServedRoomTabTest::TearDown();
    }

    // Hides the base version to add the connect, which has to come second because it needs a
    // listening server and its port. Connecting is not logging in: it succeeds with a password set
    // as well, and the requests are then refused until login() is called.
    void startServer (const juce::String& password = {})
    {
        ServedRoomTabTest::startServer (password);
        ASSERT_TRUE (connection->connect ("127.0.0.1", port));
    }

    // Made together with the fixture but not connected until startServer(), so a test can still
    // prepare windows and settings first. The object can be connected again after a disconnect, as
    // the last test does.
    std::unique_ptr<IApiConnection> connection { createApiConnection (0) };
};

TEST_F (ApiConnectionToOwnServer, WhatTheServerServesRoundTrips)
{
    startServer();
    // The settings are made on the manager directly, not through the client, so the reads below
    // prove the conversion from server to client on its own.
    manager().findGroupByName ("Room")->setBanding (createBanding (3));  // octaves
    // The test keeps the average and hands the manager a plain pointer to it. Its number 8 is not
    // the one the client gives: the read below expects 10, with 9 named as the code between them,
    // so the three numberings must not be mixed up.
    auto fiveSeconds = createAverage (8);
    ASSERT_TRUE (manager().setAveraging (fiveSeconds.get(), "AllSpectrum"));
    // The flags false and true leave the magnitude alone and smooth the phase. That is why the
    // phase reads back as 3 below while the magnitude reads as -1.
    auto third = createSmoothing (3);
    ASSERT_TRUE (manager().setSmoothing (third.get(), false, true, "AllResponse"));

    EXPECT_EQ (connection->getHostName(), "127.0.0.1");
    // Client and server share this process, so the local computer's name is the server's.
    EXPECT_EQ (connection->getServerName(), juce::SystemStats::getComputerName());
    EXPECT_EQ (connection->getApiVersions(), juce::Array<int> ({ 1, 2 }));
    EXPECT_TRUE (connection->supportsApiVersion());
    EXPECT_FALSE (connection->isPasswordRequired());
    EXPECT_TRUE (connection->ping());

    // The client puts "R:" before a server's group name and expects it back in later calls, while
    // the manager is asked for plain "Room". An unknown group gives an empty list, just as a
    // refused request does.
    EXPECT_EQ (connection->getGroups(), juce::StringArray ({ "R:Room" }));
    EXPECT_EQ (connection->getMeasurements ("R:Room"), juce::StringArray ({ "Left", "Right", "Both", "TF" }));
    EXPECT_EQ (connection->getGroupBanding ("R:Room"), 3);
    EXPECT_EQ (connection->getDefaultSpectrumAveraging(), 10) << "averaging code 9";
    EXPECT_EQ (connection->getPhaseSmoothing(), 3) << "smoothing code 2";
    EXPECT_EQ (connection->getMagnitudeSmoothing(), -1) << "the server has no magnitude smoothing: result 1";
    EXPECT_TRUE (connection->getMeasurements ("R:Nowhere").isEmpty());

    // Choosing version 1 narrows the list from 1 and 2 to 1 alone. The calls after it show that
    // the same connection stays usable, without connecting again.
    connection->setApiVersion (1);
    EXPECT_EQ (connection->getApiVersions(), juce::Array<int> ({ 1 }));
    EXPECT_TRUE (connection->supportsApiVersion());
    EXPECT_TRUE (connection->ping());
}

TEST_F (ApiConnectionToOwnServer, APasswordIsAskedAndLoggedInWith)
{
    // One letter takes two bytes in UTF-8, so the login succeeds only if the encoding survives the
    // way to the server. The plain spelling without the accent has to fail.
    const auto password = juce::String::fromUTF8 ("s\xc3\xa8same");
    startServer (password);
    EXPECT_TRUE (connection->isPasswordRequired());
    EXPECT_TRUE (connection->getGroups().isEmpty()) << "refused before the login";
    // A wrong password does not end the conversation: the next login and the group request go over
    // the same connection.
    EXPECT_FALSE (connection->login ("sesame"));
    EXPECT_TRUE (connection->login (password));
    EXPECT_EQ (connection->getGroups(), juce::StringArray ({ "R:Room" }));
}

TEST_F (ApiConnectionToOwnServer, TheMeasurementRequestsRoundTrip)
{
    windows.windowNames = { "Vantor", "Second" };
    startServer();

    EXPECT_EQ (connection->getWindows(), juce::StringArray ({ "Vantor", "Second" }));
    EXPECT_EQ (connection->getWindow(), "Vantor");
    EXPECT_TRUE (connection->setWindow ("Second"));
    EXPECT_FALSE (connection->setWindow ("Third"));
    // The message loop has to run here before the fake controller's record is checked. The record
    // must hold "Second" alone, with no entry for the refused "Third".
    EXPECT_TRUE (runMessageLoopUntil ([this] { return windows.broughtToFront == juce::StringArray ("Second"); }));
    EXPECT_EQ (connection->getCurrentGroup(), "R:Room");
    EXPECT_TRUE (connection->selectGroup ("R:Room"));
    EXPECT_FALSE (connection->selectGroup ("R:Nowhere"));

    EXPECT_EQ (connection->getMeasurementKind ("R:Room", "Left"), 0);
    EXPECT_EQ (connection->getMeasurementKind ("R:Room", "TF"), 1);
    EXPECT_EQ (connection->getMeasurementKind ("R:Room", "Both"), 2);
    EXPECT_EQ (connection->getMeasurementColour ("R:Room", "TF"), manager().findGroup ("Room")->findMeasurementByName ("TF")->getColour());
    EXPECT_EQ (connection->getFftSize ("R:Room", "TF"), 4096);
    EXPECT_EQ (connection->getInputDevice ("R:Room", "TF"), "Scripted: Quad");
    EXPECT_FALSE (connection->isInverted ("R:Room", "TF"));
    EXPECT_FALSE (connection->requiresSignalGenerator ("R:Room", "Left"));

    EXPECT_TRUE (connection->setDelay ("R:Room", "TF", 2.5f));
    EXPECT_FLOAT_EQ (connection->getDelay ("R:Room", "TF"), 2.5f);
    EXPECT_TRUE (connection->setDelayTracking ("R:Room", "TF", true));
    EXPECT_TRUE (connection->isDelayTracking ("R:Room", "TF"));
    EXPECT_TRUE (connection->setSpectrumAveraging (6));
    // Read from the server's own measurement and not back through the client, where two opposite
    // conversion errors could cancel each other out.
    const auto* left = dynamic_cast<CMeasurementLive*> (manager().findGroup ("Room")->findMeasurementByName ("Left"));
    EXPECT_EQ (left->getAveragingMenuId(), 6);

    EXPECT_TRUE (connection->setGeneratorGain (-6.0f));
    EXPECT_FLOAT_EQ (connection->getGeneratorGain(), -6.0f);
    EXPECT_FALSE (connection->isGeneratorOn());
    // Switching off a generator that is not running counts as success.
    EXPECT_TRUE (connection->turnGeneratorOff());
    // The engine is one instance for the whole process. It is deleted so that neither the rest of
    // this test nor the next one finds it with the gain set here.
    SignalGeneratorEngine::deleteInstance();

    EXPECT_EQ (connection->startMeasurement ("R:Room", "Left"), 1);
    EXPECT_EQ (connection->startMeasurement ("R:Room", "TF"), 1);
    EXPECT_TRUE (connection->isRunning ("R:Room", "Left"));
    EXPECT_EQ (connection->getSampleRate ("R:Room", "Left"), 48000);

    // Data once the device has been fed for a few frames.
    BlockPump pump (*types[0]->findDevice ("Quad"), 4, 512);
    RemoteTraceData spectrum, response;
    // getData() fails until enough blocks have been fed, so it is asked again for up to 15
    // seconds.
    EXPECT_TRUE (waitUntil ([&] { return connection->getData ("R:Room", "Left", connection->bandingField (3), 3, spectrum); }, 15000));
    // Ten octaves from 20 Hz reach 20 * 1024 = 20480 Hz, about the audible range; the limits leave
    // room for a band more or less at the ends.
    EXPECT_GE (spectrum.count, 9);
    EXPECT_LE (spectrum.count, 12) << "octave bands";
    EXPECT_EQ (spectrum.levels.size(), (size_t) spectrum.count);
    EXPECT_TRUE (waitUntil ([&] { return connection->getData ("R:Room", "TF", connection->magnitudeSmoothingField (1)
                                                              + connection->phaseSmoothingField (1), 15, response); }, 15000));
    // A 4096-point FFT has 4096 / 2 + 1 = 2049 bins, and a transfer function comes without its
    // first one, which leaves 2048.
    EXPECT_EQ (response.count, 2048);
    EXPECT_EQ (response.coherences.size(), 2048u);
    EXPECT_FLOAT_EQ (response.invalidValue, 999999.0f);

    // A capture is written by the panel on the message thread.
    const auto folder = home.getHome().getChildFile ("Captures");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    {
        CTraceCtrlPanel panel ("Spectrum", 1);
        panel.getDataLibrary().setSessionFolder (folder.getFullPathName());
        const auto id = manager().findGroup ("Room")->findMeasurementByName ("Left")->getId();
        ASSERT_NE (manager().createLiveTrace (id, "Left", ITrace::spectrumKind, true, false), nullptr);

        CapturedTraceFile file;
        // captureTrace() blocks until the server has answered, and the server needs this thread's
        // message loop to write the file. Called directly it would hold up the very work it waits
        // for, so it runs on another thread while the loop below keeps going.
        auto captured = std::async (std::launch::async, [&] { return connection->captureTrace ("R:Room", "Left", "Front", file); });
        runMessageLoopUntil ([&] { return captured.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; }, 20000);
        ASSERT_TRUE (captured.get());
        juce::MemoryBlock written;
        ASSERT_TRUE (folder.getChildFile ("Front.srf").loadFileAsData (written));
        EXPECT_EQ (file.bytes, written);
        // The id from the capture stays valid through both changes, while the file follows:
        // Front.srf, Back.srf, then Kept/Back.srf. The test does not create the folder "Kept", so
        // the move has to.
        EXPECT_TRUE (connection->renameTrace (file.traceId, "Back"));
        EXPECT_TRUE (folder.getChildFile ("Back.srf").existsAsFile());
        EXPECT_TRUE (connection->moveTrace (file.traceId, "Kept"));
        EXPECT_TRUE (folder.getChildFile ("Kept/Back.srf").existsAsFile());
        // Messages still queued by the changes are handled while the panel exists.
        runMessageLoopFor (50);
    }
    // Comes after the inner block, so the panel is gone before the command manager is.
    deleteApplicationCommandManager();

    EXPECT_TRUE (connection->stopMeasurement ("R:Room", "Left"));
    EXPECT_FALSE (connection->isRunning ("R:Room", "Left"));
    manager().stopAllMeasurements();
}

TEST_F (ApiConnectionToOwnServer, TheSettingDelayAndGeneratorRequestsRoundTrip)
{
    startServer();
    auto* room = manager().findGroup ("Room");
    auto* left = dynamic_cast<CMeasurementLive*> (room->findMeasurementByName ("Left"));
    auto* tf = dynamic_cast<CMeasurementLive*> (room->findMeasurementByName ("TF"));
    // A value other than 0, because 0 is also what the client gives for an unknown measurement.
    left->setCalibrationOffset (-3.25f);

    EXPECT_FLOAT_EQ (connection->getCalibrationOffset ("R:Room", "Left"), -3.25f);
    EXPECT_FLOAT_EQ (connection->getCalibrationOffset ("R:Room", "Nowhere"), 0.0f);
    EXPECT_EQ (connection->getBitDepth ("R:Room", "TF"), tf->getSourceBitDepth());
    // Without this check the comparison above would pass with 0 on both sides, the answer for a
    // measurement that does not exist.
    EXPECT_GT (connection->getBitDepth ("R:Room", "TF"), 0);
    EXPECT_EQ (connection->getBitDepth ("R:Room", "Nowhere"), 0);

    // Kinds through the code tables and back.
    for (const int kind : { 12, 1 })
    {
        // Two different kinds are set in turn, 12 and then 1, so the second pass cannot succeed on
        // a value left over from the first.
        ASSERT_TRUE (connection->setResponseAveraging (kind));
        EXPECT_EQ (connection->getDefaultResponseAveraging(), kind);
        EXPECT_EQ (tf->getAveragingMenuId(), kind) << "the server's transfer functions follow";
    }

    // The delay is found from the fed blocks.
    ASSERT_EQ (connection->startMeasurement ("R:Room", "TF"), 1);
    BlockPump pump (*types[0]->findDevice ("Quad"), 4, 512);
    EXPECT_TRUE (connection->findDelay ("R:Room", "TF"));
    EXPECT_FALSE (connection->findDelay ("R:Room", "Nowhere"));
    EXPECT_TRUE (connection->resetAverages ("R:Room", "TF")) << "a running measurement's averages";
    manager().stopAllMeasurements();
    EXPECT_FALSE (connection->resetAverages ("R:Room", "TF")) << "nothing runs: nothing to reset";

    // The server's generator has no output here: it refuses to start, and says so.
    EXPECT_FALSE (connection->turnGeneratorOn());
    EXPECT_FALSE (connection->isGeneratorOn());
    EXPECT_TRUE (connection->turnGeneratorOff());
    SignalGeneratorEngine::deleteInstance();

    // While disconnected the client answers with an empty list. The same object then connects to
    // the same port again, which also shows that the server accepts a client after one has left.
    connection->disconnect();
    EXPECT_FALSE (connection->isConnected());
    EXPECT_TRUE (connection->getGroups().isEmpty());
    ASSERT_TRUE (connection->connect ("127.0.0.1", port));
    EXPECT_EQ (connection->getGroups(), juce::StringArray ({ "R:Room" }));
}
}
}
