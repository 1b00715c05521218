// The program with its API switched on in the configuration: it answers on the stored port
// and leaves the "API" section as it found it when it quits.

#include "../server/ApiServerTestSupport.h"

#include "app/ConfigStore.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// Handed to posix_spawn, so the program gets the environment as the test has set it, the port
// offset included.
extern char** environ;

namespace vantor::test
{
namespace
{
// An unreadable file and a missing section give different texts, so a failed comparison tells
// which it was.
juce::String sectionText (const juce::File& configuration)
{
    const auto document = juce::parseXML (configuration);
    if (document == nullptr)
        return "<unreadable>";
    for (auto* section : document->getChildWithTagNameIterator ("Vantor-Config"))
        if (auto* api = section->getChildByName ("API"))
            return api->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return "<none>";
}

TEST (ApiApplication, TheProgramServesTheStoredPortAndKeepsTheSectionOnQuit)
{
    ScopedFreshHome home;
    ::setenv (ApiWire::portOffsetVariable, "-14000", 1);  // beside the server suite's ports
    const auto port = findFreePort();
    ASSERT_GT (port, 0);

    const auto configuration = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    {
        // Saved and closed before the program starts, so the file carries the settings over to it.
        // The empty password leaves the API open without a login.
        auto* store = ConfigStore::getInstance();
        ASSERT_TRUE (store->setValue ({ "API" }, "Port", juce::String (port)));
        ASSERT_TRUE (store->setValue ({ "API" }, "ApiPassword", {}));
        ASSERT_TRUE (store->setValue ({ "API" }, "Enabled", "1"));
        ASSERT_TRUE (store->save());
        ConfigStore::deleteInstance();
    }
    const auto before = sectionText (configuration);
    // Without this check two missing sections would compare as equal at the end.
    ASSERT_TRUE (before.contains (juce::String (port))) << before;

    pid_t pid = -1;
    char* argv[] = { const_cast<char*> (VANTOR_APP_EXECUTABLE), nullptr };
    ASSERT_EQ (::posix_spawn (&pid, VANTOR_APP_EXECUTABLE, nullptr, nullptr, argv, environ), 0);

    ApiReply reply;
    const bool answered = waitUntil ([&]
    {
        // A new client for each try: connections fail until the program has started listening.
        ApiTestClient client (port);
        reply = client.isConnected() ? client.ask (1) : ApiReply();
        return reply.size > 0;
    }, 30000);
    EXPECT_TRUE (answered) << "the program never answered on port " << port;
    EXPECT_EQ (reply.text, "Version:\"1\",\"2\"");

    ::kill (pid, SIGTERM);
    int status = 0;
    // waitpid gives 0 while the program runs. One that does not quit in time is killed and reaped,
    // so none is left holding the port.
    const bool exited = waitUntil ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, 15000);
    if (! exited)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
    ASSERT_TRUE (exited);
    // SIGTERM has to lead to an ordinary quit with code 0, not end the program as a signal.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    EXPECT_EQ (sectionText (configuration), before);
    EXPECT_FALSE (ApiTestClient (port).isConnected()) << "nothing listens after the quit";
}
}
}
