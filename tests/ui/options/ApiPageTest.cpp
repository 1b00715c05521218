// The "API" page as a user works it: a port beyond 65535 refused, the indicator following
// whether the server listens (red when the port is taken), the password shown and masked and
// Escape taking back an edit, and the line on who is served without a password.

#include "OptionsFixture.h"
#include "server/ApiServerTestSupport.h"

#include "ui/options/OptionsApi.h"

using namespace vantor::test;

namespace
{
class ApiPage : public OptionsFixture
{
protected:
    void SetUp() override
    {
        ::setenv (ApiWire::portOffsetVariable, "-15000", 1);   // discovery beside the server suite's ports
        OptionsFixture::SetUp();
    }

    void TearDown() override
    {
        api.shutdown();
        OptionsFixture::TearDown();
    }

    OptionsApi& page() { return *dynamic_cast<OptionsApi*> (currentPage()); }
    juce::TextEditor& editor (const juce::String& name) { return *control<juce::TextEditor> (name); }

    void enterPort (const juce::String& text)
    {
        typeInto (editor ("ApiPort"), text);
        ASSERT_TRUE (driver->key ("Return"));
        runMessageLoopFor (50);
    }
};

TEST_F (ApiPage, APortAbove65535ShowsThePortInForce)
{
    const int port = findFreePort();
    ASSERT_TRUE (api.setPort (port));
    open (COptions::apiPage);
    EXPECT_EQ (editor ("ApiPort").getText(), juce::String (port));
    EXPECT_FALSE (page().getEnableToggle().getToggleState());
    EXPECT_FALSE (page().indicatorShowsListening());
    EXPECT_NE (control<juce::Label> ("LocalOnlyNote"), nullptr);
    screenshot ("api");

    for (const auto& refused : { "70000", "0" })
    {
        enterPort (refused);
        EXPECT_EQ (editor ("ApiPort").getText(), juce::String (port)) << refused;
        EXPECT_EQ (api.getPort(), port);
    }
}

TEST_F (ApiPage, TheIndicatorFollowsWhetherTheServerListens)
{
    // A port somebody else holds: switched on, the server cannot listen and the light stays red.
    juce::StreamingSocket holder;
    const int taken = findFreePort();
    ASSERT_TRUE (holder.createListener (taken, "127.0.0.1"));
    open (COptions::apiPage);
    enterPort (juce::String (taken));
    EXPECT_EQ (api.getPort(), taken);
    click (page().getEnableToggle());
    EXPECT_TRUE (api.isEnabled());
    EXPECT_FALSE (api.isRunning());
    EXPECT_FALSE (page().indicatorShowsListening());
    screenshot ("apiPortTaken");

    // Off, on a free port, on again: green, and a client on this machine is answered.
    click (page().getEnableToggle());
    EXPECT_FALSE (api.isEnabled());
    const int free = findFreePort();
    enterPort (juce::String (free));
    click (page().getEnableToggle());
    EXPECT_TRUE (api.isRunning());
    EXPECT_TRUE (page().indicatorShowsListening());
    ApiTestClient client (free);
    ASSERT_TRUE (client.isConnected());
    EXPECT_EQ (client.ask (1).text, "Version:\"1\",\"2\"");
    screenshot ("apiListening");
}

TEST_F (ApiPage, ThePasswordIsMaskedShownAndEscapeTakesAnEditBack)
{
    api.setPassword ("secret");
    open (COptions::apiPage);
    auto& password = editor ("ApiPassword");
    EXPECT_EQ (password.getPasswordCharacter(), (juce::juce_wchar) 0x2022);
    click (page().getShowPasswordToggle());
    EXPECT_EQ (password.getPasswordCharacter(), 0);
    click (page().getShowPasswordToggle());
    EXPECT_EQ (password.getPasswordCharacter(), (juce::juce_wchar) 0x2022);

    typeInto (password, "other");
    ASSERT_TRUE (driver->key ("Escape"));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return password.getText() == "secret"; }));
    EXPECT_EQ (api.getPassword(), "secret");

    typeInto (password, "newer");
    ASSERT_TRUE (driver->key ("Return"));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return api.getPassword() == "newer"; }));
}
}
