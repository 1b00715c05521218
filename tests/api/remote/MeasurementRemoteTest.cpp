// A remote-fed measurement as the client window uses it: it follows the server's measurement,
// sends starts, stops and settings, and never makes its caller wait on the network.

#include "../ServedRoomTabTest.h"
#include "../../data/StartStopFixture.h"
#include "ScriptedApiServer.h"

#include "api/ApiConnectionWorker.h"
#include "api/MeasurementRemote.h"
#include "data/MeasurementGroup.h"
#include "dsp/IAverage.h"

#include <atomic>

namespace vantor::test
{
namespace
{
// Built with null for both pointers, the object has to answer from what it holds itself: name and
// kind come from the constructor arguments, the channel indices are -1, and the rest reads as
// empty, zero or false.
TEST (MeasurementRemoteUnconnected, EveryRemoteOperationAnswersItsDefault)
{
    MeasurementRemote remote (nullptr, nullptr, "R:Room", 1, "TF");
    EXPECT_TRUE (remote.isRemoteFed());
    EXPECT_EQ (remote.getName(), "TF");
    EXPECT_EQ (remote.getKind(), 1);
    EXPECT_FALSE (remote.isRunning());
    EXPECT_EQ (remote.getMeasurementChannelIndex(), -1);
    EXPECT_EQ (remote.getReferenceChannelIndex(), -1);
    EXPECT_EQ (remote.getMeasurementDeviceName(), "");
    EXPECT_FLOAT_EQ (remote.getDelay(), 0.0f);
    EXPECT_EQ (remote.getAveragingMenuId(), 0);
    // Without a connection nothing can be passed on, so the answer is false. With one, true only
    // means that the request was taken, as the test with the generator off shows below.
    EXPECT_FALSE (remote.startRemote());
    EXPECT_FALSE (remote.stopRemote());
    EXPECT_EQ (remote.clone(), nullptr);
    remote.setAveraging (createAverage (8));
    EXPECT_EQ (remote.getAveragingName(), createAverage (8)->getName()) << "the name is kept, nothing is sent";
}

/** The served tab "Room", a connection to its server and the connection's worker. */
class MeasurementRemoteOnOwnServer : public ServedRoomTabTest
{
protected:
    // The tab has to exist before the server serves it, and the port is used only after
    // startServer. The worker is made last because it takes the connected connection by reference.
    void SetUp() override
    {
        ServedRoomTabTest::SetUp();
        startServer();
        ASSERT_TRUE (connection->connect ("127.0.0.1", port));
        worker = std::make_unique<ApiConnectionWorker> (*connection);
    }

    // The worker refers to the connection and therefore ends first; the base class takes the
    // served tab down after both are gone.
    void TearDown() override
    {
        manager().stopAllMeasurements();
        worker.reset();
        connection.reset();
        ServedRoomTabTest::TearDown();
    }

    // Server and client share this process and one data manager, so a test can look at the
    // server's side directly. The name must be that of a live measurement in "Room", as neither
    // pointer is checked.
    CMeasurementLive& served (const juce::String& name)
    {
        return *dynamic_cast<CMeasurementLive*> (manager().findGroup ("Room")->findMeasurementByName (name));
    }

    // Declared before the worker, so that it also outlives it when the members are destroyed in
    // reverse order.
    std::unique_ptr<IApiConnection> connection { createApiConnection (0) };
    std::unique_ptr<ApiConnectionWorker> worker;
};

TEST_F (MeasurementRemoteOnOwnServer, ItFollowsTheServersMeasurementAndSendsItsSettings)
{
    // The remote gets plain pointers and owns neither object. The message loop does not run before
    // the colour is compared, so the colour must be known once the constructor returns.
    MeasurementRemote remote (connection.get(), worker.get(), "R:Room", 1, "TF");
    EXPECT_EQ (remote.getColour(), served ("TF").getColour());
    EXPECT_FALSE (remote.isRunning());

    // This starts the server's own measurement behind the remote's back; the remote can learn of
    // it only by reading the state again.
    ASSERT_EQ (manager().startMeasurement (served ("TF").getId()), "");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return remote.isRunning(); })) << "the worker's refresh";
    served ("TF").setDelay (2.5f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return remote.getDelay() == 2.5f; }));
    EXPECT_EQ (remote.getMeasurementDeviceName(), "Scripted: Quad");

    // Now the other direction: a setting made on the remote has to arrive at the served
    // measurement. It travels through the worker, hence the wait instead of a direct comparison.
    remote.setDelay (4.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return served ("TF").getDelay() == 4.0f; }));
    remote.setDelayTracking (true);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return served ("TF").isDelayTracking(); }));
    // The expected menu id is read from an average made the same way, because 11 is the argument
    // of createAverage and not necessarily the menu id.
    const auto kind = createAverage (11)->getMenuId();
    remote.setAveraging (createAverage (11));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return served ("TF").getAveragingMenuId() == kind; })) << "kind " << kind;
    EXPECT_EQ (remote.getAveragingName(), createAverage (11)->getName());

    MeasurementRemote spectrum (connection.get(), worker.get(), "R:Room", 0, "Left");
    spectrum.setDelayTracking (true);
    EXPECT_FALSE (served ("Left").isDelayTracking()) << "a spectrum tracks no delay";
}

TEST_F (MeasurementRemoteOnOwnServer, TheDataManagerStartsAndStopsItOnTheServer)
{
    // The tab a client session would make is built by hand here, so that only the measurement and
    // the data manager take part.
    auto* tab = manager().createGroup ("Client Window", "R:Room", {});
    ASSERT_NE (tab, nullptr);
    // Without this mark the tab would be refused as a home for remote measurements, as "Room" is
    // below.
    tab->setRemote (true);
    ASSERT_TRUE (manager().createRemoteMeasurement ("R:Room", std::make_unique<MeasurementRemote> (connection.get(), worker.get(),
                                                                                                    "R:Room", 0, "Left")));
    EXPECT_FALSE (manager().createRemoteMeasurement ("R:Room", std::make_unique<MeasurementRemote> (connection.get(), worker.get(),
                                                                                                     "R:Room", 0, "Left")))
        << "the name is taken";
    EXPECT_FALSE (manager().createRemoteMeasurement ("Room", std::make_unique<MeasurementRemote> (connection.get(), worker.get(),
                                                                                                  "R:Room", 0, "Right")))
        << "not a remote tab";
    // The manager owns the measurement by now, so its id has to be looked up through the tab.
    const auto id = tab->findMeasurementByName ("Left")->getId();

    // An empty text means that the start was accepted. The server carries it out later, and the
    // remote sees the stop later still, which is why the waits come in this order: served
    // measurement first, then the remote's own state.
    EXPECT_EQ (manager().startMeasurement (id), "");
    EXPECT_TRUE (runMessageLoopUntil ([&] { return served ("Left").isRunning(); }));
    EXPECT_TRUE (manager().stopMeasurement (id));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! served ("Left").isRunning(); }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! tab->findMeasurementByName ("Left")->isRunning(); }));
    // The tab's measurement still points to the connection and the worker, so it has to go before
    // TearDown ends those two.
    manager().deleteGroup ("R:Room");
}

/** A scripted server of our kind whose answers the test changes as it goes. */
class MeasurementRemoteOnScriptedServer : public ::testing::Test
{
protected:
    // Members go in reverse order of declaration, which would end the localiser before the worker.
    // The resets here end the worker first, while the localiser and the server still exist.
    ~MeasurementRemoteOnScriptedServer() override
    {
        worker.reset();
        connection.reset();
    }

    void connect()
    {
        ASSERT_TRUE (connection->connect ("127.0.0.1", server.getPort()));
        worker = std::make_unique<ApiConnectionWorker> (*connection);
    }

    // Searches all requests recorded so far, so an answer of false counts only once the exchange
    // in question is known to be over.
    bool received (juce::uint32 code) const
    {
        for (const auto& request : server.getRequests())
            if (request.code == code)
                return true;
        return false;
    }

    // Atomic because the test sets it while the server may be answering, and declared before the
    // server so that it is initialised before the script can read it.
    std::atomic<bool> silent { false };
    ScriptedApiServer server { ApiWire::frameMagicOwn, [this] (const ReceivedRequest& request)
    {
        if (silent)
            return ScriptedAnswer::silence();
        switch (request.code)
        {
            // The values the tests expect back: running, opaque green and a delay of 1.5.
            case 202: return ScriptedAnswer::reply (0, "State:1\nColour:ff00ff00\nDelay:1.5");
            case 204: return ScriptedAnswer::reply (106);           // needs the generator
            case 503: return ScriptedAnswer::reply (0, "State:0");  // which is off
            default:  return ScriptedAnswer::reply (0);
        }
    } };
    std::unique_ptr<IApiConnection> connection { createApiConnection (0) };
    std::unique_ptr<ApiConnectionWorker> worker;
    ScopedRecordingLocaliser localiser;
    BoxRecorder* boxes = localiser.boxes;
};

TEST_F (MeasurementRemoteOnScriptedServer, AMeasurementThatNeedsTheOffGeneratorIsNotStarted)
{
    connect();
    MeasurementRemote remote (connection.get(), worker.get(), "R:Stage", 0, "Mic");
    // The call returns true before anything is decided. The worker then asks 204, is told 106,
    // asks 503, reads State:0 and raises the alert in place of sending 201.
    EXPECT_TRUE (remote.startRemote());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return boxes->alerts.size() == 1; }));
    EXPECT_EQ (boxes->alerts[0], Localiser::getInstance()->getText ("SignalGeneratorMustBeRunning"));
    EXPECT_TRUE (received (204));
    EXPECT_TRUE (received (503));
    EXPECT_FALSE (received (201)) << "no start was sent";
}

TEST_F (MeasurementRemoteOnScriptedServer, AServerThatFallsSilentNeverHoldsTheCaller)
{
    connect();
    MeasurementRemote remote (connection.get(), worker.get(), "R:Stage", 1, "TF");
    EXPECT_EQ (remote.getColour(), juce::Colour (0xff00ff00));
    // The state must have been read once before the silence, since the last check relies on this
    // remembered value.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return remote.isRunning() && remote.getDelay() == 1.5f; }));

    silent = true;
    remote.setDelay (3.0f);   // the worker now waits for a reply that does not come
    juce::uint32 longest = 0;
    // With 20 ms of message loop per round, the loop makes up to about 75 rounds while the reply
    // is outstanding.
    const auto end = juce::Time::getMillisecondCounter() + 1500;
    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto before = juce::Time::getMillisecondCounter();
        remote.isRunning();
        remote.getDelay();
        remote.getMeasurementChannelName();
        remote.startRemote();
        remote.setDelay (2.0f);
        // Taken before the message loop runs, so only the remote's own calls are timed. The
        // unsigned difference stays right even if the millisecond counter wraps.
        longest = juce::jmax (longest, juce::Time::getMillisecondCounter() - before);
        runMessageLoopFor (20);
    }
    EXPECT_LT (longest, 50u) << "ms one round of calls took";
    EXPECT_TRUE (remote.isRunning()) << "the last state read";
}
}
}
