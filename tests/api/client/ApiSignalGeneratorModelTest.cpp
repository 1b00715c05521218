// The model of a server's signal generator over a client connection: what it asks and sends,
// what it tells its listeners, and the compact size it shares with the global model.

#include "ScriptedApiServer.h"

#include "api/client/ApiSignalGeneratorModel.h"

#include <gtest/gtest.h>

namespace vantor::test
{
namespace
{
/** The global model as far as the remote one uses it: the compact size. */
class CompactOnlyModel : public ISignalGeneratorModel
{
public:
    // These fixed answers differ from the scripted server's: if the remote model read its level
    // here, the tests would see 0 in place of -6.5.
    bool isRunning() override { return false; }
    void turnOn() override {}
    void turnOff() override {}
    juce::String getName() override { return {}; }
    float getLevel() override { return 0.0f; }
    void setLevel (float) override {}
    bool isCompact() override { return compact; }
    // changeValue() has to tell the listeners as well as store the value, since the remote model
    // learns of the new size that way.
    void setCompact (bool shouldBeCompact) override { changeValue (compact, shouldBeCompact); }
    int getProperty (const juce::var& id, juce::var& value) override
    {
        if ((int) id != compactProperty)
            return noSuchProperty;
        value = compact;
        return ok;
    }
    int setProperty (const juce::var& id, const juce::var& value) override
    {
        if ((int) id != compactProperty)
            return noSuchProperty;
        setCompact ((bool) value);
        return ok;
    }

    bool compact = false;
};

// Counts the calls instead of setting a flag, so a change reported twice fails a test too.
class CountingModelListener : public IDataModel::Listener
{
public:
    void modelChanged (IDataModel*) override { ++changes; }
    int changes = 0;
};

/** A server whose generator is on or off, at a level, as the requests leave it. */
class ApiSignalGeneratorModelTest : public ::testing::Test
{
protected:
    ApiSignalGeneratorModelTest()
    {
        model->addListener (&listener);
    }

    ~ApiSignalGeneratorModelTest() override
    {
        // Done in the destructor's body, while both still exist: the listener is declared after
        // the model and is therefore destroyed before it.
        model->removeListener (&listener);
    }

    // Left to each test, so that one of them can look at the model without a connection.
    void connect() { ASSERT_TRUE (connection->connect ("127.0.0.1", server.getPort())); }

    /** The codes the server received since the last call, as "code payload" texts. */
    juce::StringArray takeRequests()
    {
        // The server's log only grows, and seen marks how far earlier calls have read it. A
        // request is logged before it is answered, so it is here once the client's call has
        // returned. Code 502 with the payload "Gain:-12.5" becomes "502 Gain:-12.5".
        juce::StringArray sent;
        const auto requests = server.getRequests();
        for (auto i = seen; i < requests.size(); ++i)
            sent.add (juce::String (requests[i].code) + (requests[i].payload.isEmpty() ? "" : " " + requests[i].payload));
        seen = requests.size();
        return sent;
    }

    // Written by the script on the server's thread, hence atomic. It is declared before the server
    // so that it outlives that thread.
    std::atomic<bool> running { false };
    ScriptedApiServer server { ApiWire::frameMagicOwn, [this] (const ReceivedRequest& request)
    {
        // 501 and 500 change the state that 503 reports. The gain is fixed: a level sent with 502
        // is acknowledged but does not alter the -6.5 in the next reply.
        if (request.code == 501) running = true;
        if (request.code == 500) running = false;
        if (request.code == 503)
            return ScriptedAnswer::reply (0, juce::String ("State:") + (running ? "1" : "0") + "\nGain:-6.5\nNoise:Pink Noise");
        return ScriptedAnswer::reply (0);
    } };
    size_t seen = 0;
    std::unique_ptr<IApiConnection> connection { createApiConnection (0) };
    CompactOnlyModel global;
    // Built on the connection and the global model, so it is declared after both and destroyed
    // before them.
    std::unique_ptr<ApiSignalGeneratorModel> model { ApiSignalGeneratorModel::create (*connection, global) };
    CountingModelListener listener;
};

TEST_F (ApiSignalGeneratorModelTest, ADisconnectedModelAnswersNothingAndReportsTheGeneratorOff)
{
    EXPECT_FALSE (model->isRunning());
    juce::var value;
    for (int id = 0; id <= 5; ++id)
    {
        // Without a connection even the known ids answer notHandled, which differs from the
        // noSuchProperty a connected model gives for an id it does not offer.
        EXPECT_EQ (model->getProperty (id, value), IDataModel::notHandled) << id;
        EXPECT_EQ (model->setProperty (id, true), IDataModel::notHandled) << id;
    }
    model->turnOn();
    EXPECT_EQ (listener.changes, 0);
    EXPECT_TRUE (server.getRequests().empty());
}

TEST_F (ApiSignalGeneratorModelTest, TheServersGeneratorIsReadAndSwitched)
{
    connect();
    EXPECT_FALSE (model->isRunning());
    EXPECT_EQ (model->getName(), "Pink Noise");
    EXPECT_FLOAT_EQ (model->getLevel(), -6.5f);
    // Drops the requests made by the reads above, so the next comparison holds just what turnOn()
    // sends.
    takeRequests();

    model->turnOn();
    EXPECT_EQ (takeRequests(), juce::StringArray ({ "501" }));
    EXPECT_EQ (listener.changes, 1);
    EXPECT_TRUE (model->isRunning());

    // Switching on what runs already asks, but sends nothing more.
    takeRequests();
    // The property first asks for the state with 503 and sends a switch only when it differs.
    // turnOn() above sent 501 without asking.
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::switchOutputProperty, true), IDataModel::ok);
    EXPECT_EQ (takeRequests(), juce::StringArray ({ "503" }));
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::switchOutputProperty, false), IDataModel::ok);
    EXPECT_EQ (takeRequests(), juce::StringArray ({ "503", "500" }));
    // The request to switch on what was already running told nobody: one change came from
    // turnOn(), one from switching off.
    EXPECT_EQ (listener.changes, 2);

    model->setLevel (-12.5f);
    EXPECT_EQ (takeRequests(), juce::StringArray ({ "502 Gain:-12.5" }));
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::levelProperty, -20), IDataModel::ok);
    EXPECT_EQ (takeRequests(), juce::StringArray ({ "502 Gain:-20" }));
    EXPECT_EQ (listener.changes, 4);

    juce::var value;
    EXPECT_EQ (model->getProperty (ISignalGeneratorModel::levelProperty, value), IDataModel::ok);
    // Still -6.5 although -20 was sent last: the model reads the level from the server and does
    // not keep the one it sent.
    EXPECT_DOUBLE_EQ ((double) value, -6.5);
    EXPECT_EQ (model->getProperty (ISignalGeneratorModel::nameProperty, value), IDataModel::ok);
    EXPECT_EQ (value.toString(), "Pink Noise");
    // The switch can be written but not read, and outputOnProperty refuses to be written.
    EXPECT_EQ (model->getProperty (ISignalGeneratorModel::switchOutputProperty, value), IDataModel::noSuchProperty);
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::outputOnProperty, true), IDataModel::noSuchProperty);
    // A value of the wrong type, here a text for a switch or nothing for a level, is notHandled,
    // and so is an id that is a text.
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::switchOutputProperty, "yes"), IDataModel::notHandled);
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::levelProperty, juce::var()), IDataModel::notHandled);
    EXPECT_EQ (model->getProperty ("level", value), IDataModel::notHandled);
}

TEST_F (ApiSignalGeneratorModelTest, TheCompactSizeIsTheGlobalModels)
{
    connect();
    global.setCompact (true);
    EXPECT_TRUE (model->isCompact());
    EXPECT_EQ (listener.changes, 1) << "the global model's change is passed on";
    // This notification comes without a new compact size, so the model has to compare the size
    // before it passes anything on.
    global.notifyListeners();
    EXPECT_EQ (listener.changes, 1) << "other changes of the global model are not";

    // Setting the size writes through to the global model, with no copy left behind in the remote
    // one.
    model->setCompact (false);
    EXPECT_FALSE (global.compact);
    EXPECT_EQ (model->setProperty (ISignalGeneratorModel::compactProperty, true), IDataModel::ok);
    juce::var value;
    EXPECT_EQ (model->getProperty (ISignalGeneratorModel::compactProperty, value), IDataModel::ok);
    EXPECT_TRUE ((bool) value);
    EXPECT_EQ (model->getTypeName(), "");
    std::unique_ptr<juce::XmlElement> section;
    EXPECT_EQ (model->toXml (section), IDataModel::notHandled);
}
}
}
