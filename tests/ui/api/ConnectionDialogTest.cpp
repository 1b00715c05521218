// The connect dialog and the window selection dialog as a user meets them: opened by the
// connection controller as real windows on the test display, typed into and answered with
// xdotool, against our own server on 127.0.0.1. What counts is the connection handed over,
// what the dialog shows, and what the server saw.

#include "../server/ApiServerTestSupport.h"
#include "HandedConnections.h"
#include "ScriptedApiServer.h"
#include "XDriver.h"

#include "api/CAPIMgr.h"
#include "ui/api/ConnectionController.h"
#include "ui/api/ConnectionDialogContentComponent.h"
#include "ui/api/WindowSelectionDialogContentComponent.h"
#include "ui/widgets/InputPrompt.h"

namespace vantor::test
{
namespace
{
/** The modal component now on top when it is of that type. */
template <typename Type>
Type* topModal()
{
    // Gives null both when nothing is modal and when the modal component is of another type, so a
    // wait can call it repeatedly until the right one appears.
    return dynamic_cast<Type*> (juce::Component::getCurrentlyModalComponent());
}

// A test calls startServer, then openDialog, then fillIn, and reads the outcome from handed,
// controller or the error label. Real key events reach the dialog only while the message loop
// runs, so each step waits for its visible effect before the next one.
class ConnectDialogOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp and the test body is not run, but TearDown still is, with no
        // driver, controller or server made.
        if (! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        // One window by default, so that connecting does not lead to the selection dialog. A test
        // that needs more changes the list before it starts the server.
        windows.windowNames = { "Vantor" };
        windows.activeWindow = "Vantor";
        controller = std::make_unique<ConnectionController> (1, handed);
    }

    void TearDown() override
    {
        // A failed test can leave a prompt on top of the dialog, so modal components are ended
        // from the top down. The loop runs in between to let each one close, and the limit of four
        // keeps a component that will not close from hanging the run.
        for (int i = 0; i < 4 && juce::Component::getCurrentlyModalComponent() != nullptr; ++i)
        {
            juce::Component::getCurrentlyModalComponent()->exitModalState (0);
            runMessageLoopFor (50);
        }
        // The client side goes first: the driver, the controller and the handed connections are
        // released before the server is shut down.
        driver.reset();
        controller.reset();
        handed.connections.clear();
        shutDown (server);
    }

    /** Our server, left out of discovery as this program's own server is, unless it is to
        be found as another instance's server would be. */
    void startServer (const juce::String& password = {}, bool discoverable = false)
    {
        // port is -1 until this call, so tests read it only afterwards.
        server = startServerOnFreePort (windows, password, port);
        ASSERT_NE (server, nullptr);
        // Discovery leaves out the server on the port registered as our own. Registering a
        // different number makes this one count as foreign: a server on 5000 is found when 5001 is
        // registered.
        if (discoverable)
            ApiNetwork::setOwnServerPort (port + 1);
    }

    /** Runs "Client Window..."'s dialog and waits until its address field has the focus. */
    ConnectionDialogContentComponent* openDialog()
    {
        controller->showConnectDialog();
        juce::DialogWindow* dialog = nullptr;
        EXPECT_TRUE (runMessageLoopUntil ([&] { return (dialog = topModal<juce::DialogWindow>()) != nullptr && dialog->isShowing(); }));
        // This function returns a value, so it cannot use ASSERT macros. The null return lets the
        // calling test assert instead.
        if (dialog == nullptr)
            return nullptr;
        // Null when the dialog holds some other content, and the callers' ASSERT_NE then ends the
        // test.
        content = dynamic_cast<ConnectionDialogContentComponent*> (dialog->getContentComponent());
        driver = std::make_unique<XDriver> (*dialog);
        EXPECT_TRUE (driver->focus());
        // With true, focus in a child component counts as well, which is where an editable combo
        // box takes its text.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return combo().hasKeyboardFocus (true); }));
        return content;
    }

    /** Types the address, Tab, the port, Return: as an engineer fills the dialog in. */
    void fillIn (const juce::String& address, const juce::String& portText)
    {
        // Selects what the field holds, so that typing replaces it. An empty address types nothing
        // and leaves the field as it was.
        ASSERT_TRUE (driver->key ("ctrl+a"));
        if (address.isNotEmpty())
        {
            ASSERT_TRUE (driver->type (address));
        }
        ASSERT_TRUE (driver->key ("Tab"));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return portEditor().hasKeyboardFocus (false); }));
        ASSERT_TRUE (driver->key ("ctrl+a"));
        if (portText.isNotEmpty())
        {
            ASSERT_TRUE (driver->type (portText));
        }
        // Typed keys arrive through the display, so the editor holds them only after the loop has
        // run. For an empty portText this passes only if the field was empty already.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return portEditor().getText() == portText; }));
        ASSERT_TRUE (driver->key ("Return"));
    }

    // The content is deleted with its window, which clears the SafePointer. Waiting for that, and
    // not just for the end of the modal state, means the old dialog is really gone.
    bool dialogClosed()
    {
        return runMessageLoopUntil ([&] { return content == nullptr; }, 8000);
    }

    // These three need an open dialog, since each dereferences content.
    juce::ComboBox& combo()            { return *findNamed<juce::ComboBox> (*content, "addressComboBox"); }
    juce::TextEditor& portEditor()     { return *findNamed<juce::TextEditor> (*content, "portTextEditor"); }
    juce::Label& errorLabel()          { return *findNamed<juce::Label> (*content, "errorLabel"); }

    bool showsError (const juce::String& text)
    {
        // content is tested first on every pass because the dialog may close during the wait, and
        // errorLabel() would then dereference null.
        return runMessageLoopUntil ([&] { return content != nullptr && errorLabel().isVisible() && errorLabel().getText() == text; }, 8000);
    }

    /** Types into the password prompt that the dialog opened and presses Return. */
    void answerPassword (const juce::String& password)
    {
        InputPrompt* prompt = nullptr;
        ASSERT_TRUE (runMessageLoopUntil ([&] { return (prompt = topModal<InputPrompt>()) != nullptr && prompt->isShowing(); }));
        EXPECT_EQ (prompt->getName(), "Server Password");
        // U+2022 is the bullet shown in place of each character. getText() still returns the real
        // text, which the wait below compares with the password.
        EXPECT_EQ (prompt->getEditor().getPasswordCharacter(), (juce::juce_wchar) 0x2022);
        XDriver promptDriver (*prompt);
        ASSERT_TRUE (promptDriver.focus());
        ASSERT_TRUE (runMessageLoopUntil ([&] { return prompt->getEditor().hasKeyboardFocus (false); }));
        ASSERT_TRUE (promptDriver.type (password));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return prompt->getEditor().getText() == password; }))
            << "the prompt holds \"" << prompt->getEditor().getText() << "\"";
        ASSERT_TRUE (promptDriver.key ("Return"));
        // Waiting until the prompt is gone keeps a second call from finding this one again.
        ASSERT_TRUE (runMessageLoopUntil ([] { return topModal<InputPrompt>() == nullptr; }));
    }

    // Members are destroyed in reverse order, so home, loopback and windows outlive the server,
    // and handed outlives the controller that was given it.
    ScopedFreshHome home;
    ScopedLoopbackDiscovery loopback;
    FakeWindowController windows;
    std::unique_ptr<CAPIMgr> server;
    int port = -1;
    HandedConnections handed;
    std::unique_ptr<ConnectionController> controller;
    juce::Component::SafePointer<ConnectionDialogContentComponent> content;
    std::unique_ptr<XDriver> driver;
};

TEST_F (ConnectDialogOnScreen, ATypedAddressAndPortConnect)
{
    startServer();
    ASSERT_NE (openDialog(), nullptr);
    EXPECT_EQ (content->findParentComponentOfClass<juce::DialogWindow>()->getName(), "Connect To Vantor Server");
    EXPECT_EQ (content->getWidth(), 450);
    EXPECT_EQ (content->getHeight(), 150);
    EXPECT_FALSE (errorLabel().isVisible());

    fillIn ("127.0.0.1", juce::String (port));
    ASSERT_TRUE (dialogClosed());
    // Exactly one connection: a single Return must not hand over two.
    ASSERT_EQ (handed.connections.size(), 1u);
    auto& connection = *handed.connections[0];
    EXPECT_TRUE (connection.isConnected());
    EXPECT_EQ (connection.getHostName(), "127.0.0.1");
    EXPECT_EQ (connection.getWindows(), juce::StringArray ("Vantor"));
    EXPECT_EQ (controller->getPassword(), "");
    EXPECT_EQ (controller->getWindowName(), "") << "one window: no selection";
}

TEST_F (ConnectDialogOnScreen, WhatIsMissingOrWrongIsSaidInRedAndTheDialogStays)
{
    startServer();
    // Nothing listens on this port, so the last case passes both field checks and fails only when
    // connecting.
    const auto closedPort = findFreePort();
    struct Case { juce::String address, port, error; };
    // The first case has a usable port, so only the address can be at fault. A port of 0 and an
    // empty port must give the same message.
    const Case cases[] = {
        { "", "26000", "Select or specify the server address" },
        { "127.0.0.1", "0", "Specify the server port" },
        { "127.0.0.1", "", "Specify the server port" },
        { "127.0.0.1", juce::String (closedPort), "A connection could not be made with the given server" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.error + " for \"" + c.address + "\":\"" + c.port + "\"");
        // Each case opens a new dialog, so an error left from the case before cannot satisfy
        // showsError.
        ASSERT_NE (openDialog(), nullptr);
        fillIn (c.address, c.port);
        EXPECT_TRUE (showsError (c.error));
        EXPECT_NE (content, nullptr) << "the dialog stays";
        EXPECT_EQ (errorLabel().findColour (juce::Label::textColourId), juce::Colour (0xffff0000));
        if (c.port == "0")
            driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), "ConnectDialogPortError");
        // The old dialog must be gone before the next round, or openDialog's search for the top
        // dialog could return it.
        content->findParentComponentOfClass<juce::DialogWindow>()->exitModalState (0);
        ASSERT_TRUE (dialogClosed());
    }
    EXPECT_TRUE (handed.connections.empty());
    // The server may notice a closed connection a little later, hence the wait.
    EXPECT_TRUE (waitUntil ([&] { return server->getNumConnections() == 0; }));
}

TEST_F (ConnectDialogOnScreen, AWrongPasswordIsRefusedAndTheRightOneKept)
{
    // The two escaped bytes are the UTF-8 form of an accented e. The wrong password "sesame"
    // differs in that letter alone, so a comparison that dropped accents would let it in and fail
    // this test.
    const auto password = juce::String::fromUTF8 ("s\xc3\xa8same");
    startServer (password);
    ASSERT_NE (openDialog(), nullptr);
    fillIn ("127.0.0.1", juce::String (port));
    answerPassword ("sesame");
    EXPECT_TRUE (showsError ("Incorrect password"));
    driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), "ConnectDialogIncorrectPassword");
    // The server was reached, but a connection whose login was refused must not be handed over.
    EXPECT_TRUE (handed.connections.empty());

    // Connect again from the dialog: the prompt comes back.
    ASSERT_TRUE (driver->focus());
    ASSERT_TRUE (driver->click (*findNamed<juce::TextButton> (*content, "Connect")));
    answerPassword (password);
    ASSERT_TRUE (dialogClosed());
    ASSERT_EQ (handed.connections.size(), 1u);
    EXPECT_EQ (handed.connections[0]->getWindows(), juce::StringArray ("Vantor")) << "logged in";
    EXPECT_EQ (controller->getPassword(), password);
}

TEST_F (ConnectDialogOnScreen, ServersFoundAreListedOncePerAddressAndPort)
{
    startServer ({}, true);
    // Replies to every request with the name "Stage Left", which sets it apart from our server,
    // named after the computer.
    ScriptedApiServer other (ApiWire::frameMagicOwn, [] (const ReceivedRequest&) { return ScriptedAnswer::reply (0, "Name:Stage Left"); });
    ASSERT_NE (openDialog(), nullptr);
    // Our server has to be listed before the second one is announced, because the checks below
    // expect it as item 0 and as the one picked.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return combo().getNumItems() >= 1; }, 8000));

    // A second server of this host answers the broadcast, on another port.
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        // The test plays the second server's part: it connects to the port where the dialog takes
        // discovery answers and sends one that names other's port. It tries again on each pass
        // until two items are listed, so the same answer may arrive more than once and must still
        // give one item.
        juce::StreamingSocket socket;
        if (socket.connect ("127.0.0.1", ApiWire::withPortOffset (ApiWire::discoveryAnswerPort), 200))
        {
            const auto bytes = ApiWire::makeDiscoveryAnswer (ApiWire::discoveryMagicVersion2, other.getPort());
            socket.write (bytes.getData(), (int) bytes.getSize());
        }
        runMessageLoopFor (200);
        return combo().getNumItems() >= 2;
    }, 8000));

    // Our server answers every broadcast (one each 2 s): three of them, still one item each.
    runMessageLoopFor (2 * ConnectionDialogContentComponent::broadcastIntervalMs + 500);
    ASSERT_EQ (combo().getNumItems(), 2);
    EXPECT_EQ (combo().getItemText (0), "127.0.0.1 (" + juce::SystemStats::getComputerName() + ")");
    EXPECT_EQ (combo().getItemText (1), "127.0.0.1 (Stage Left)");
    // Item ids start at 1 here, as 0 means no selection in a combo box, so id 1 is the item at
    // index 0.
    EXPECT_EQ (combo().getSelectedId(), 1) << "the first one found is picked";
    EXPECT_EQ (portEditor().getText(), juce::String (port));
    driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), "ConnectDialogServersFound");

    // The picked server is the one connected to.
    ASSERT_TRUE (driver->click (*findNamed<juce::TextButton> (*content, "Connect")));
    ASSERT_TRUE (dialogClosed());
    ASSERT_EQ (handed.connections.size(), 1u);
    // Both items have the same address, so only the server name shows which of them was connected
    // to.
    EXPECT_EQ (handed.connections[0]->getServerName(), juce::SystemStats::getComputerName());
}

TEST_F (ConnectDialogOnScreen, EscapeHandsNothingOverAndLeavesNoConnection)
{
    startServer ("secret");
    ASSERT_NE (openDialog(), nullptr);
    fillIn ("127.0.0.1", juce::String (port));
    ASSERT_TRUE (runMessageLoopUntil ([] { return topModal<InputPrompt>() != nullptr; }));
    // The connection is already open while the prompt waits for the password, so cancelling has
    // something to close.
    EXPECT_EQ (server->getNumConnections(), 1);
    {
        XDriver promptDriver (*topModal<InputPrompt>());
        ASSERT_TRUE (promptDriver.focus());
        ASSERT_TRUE (promptDriver.key ("Escape"));
    }
    // The first Escape ends only the prompt. The dialog beneath needs the focus again before it
    // can receive the second.
    ASSERT_TRUE (runMessageLoopUntil ([] { return topModal<InputPrompt>() == nullptr; }));
    ASSERT_TRUE (driver->focus());
    ASSERT_TRUE (driver->key ("Escape"));
    ASSERT_TRUE (dialogClosed());
    EXPECT_TRUE (handed.connections.empty());
    EXPECT_TRUE (waitUntil ([&] { return server->getNumConnections() == 0; }));
}

TEST_F (ConnectDialogOnScreen, AServerWithTwoWindowsAsksWhichOne)
{
    // Set before the server starts, so that it reports both windows to the client.
    windows.windowNames = { "Vantor", "Second" };
    startServer();
    ASSERT_NE (openDialog(), nullptr);
    fillIn ("127.0.0.1", juce::String (port));

    juce::DialogWindow* selection = nullptr;
    WindowSelectionDialogContentComponent* choice = nullptr;
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        // The connect dialog is a DialogWindow with the same title, so the type of the content
        // tells the two apart. Both pointers are looked up afresh on each pass, as the first
        // dialog may still be on top.
        selection = topModal<juce::DialogWindow>();
        choice = selection != nullptr ? dynamic_cast<WindowSelectionDialogContentComponent*> (selection->getContentComponent()) : nullptr;
        return choice != nullptr && selection->isShowing();
    }));
    EXPECT_EQ (selection->getName(), "Connect To Vantor Server");
    auto& list = *findNamed<juce::ComboBox> (*choice, "windowComboBox");
    EXPECT_EQ (list.getText(), "Vantor") << "the server's current window";
    EXPECT_EQ (findNamed<juce::Label> (*choice, "firstLabel")->getText(), "The server has more than one application window.");

    XDriver selectionDriver (*selection);
    ASSERT_TRUE (selectionDriver.focus());
    list.grabKeyboardFocus();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return list.hasKeyboardFocus (false); }));
    // Down moves the selection from "Vantor" to the next item, "Second".
    ASSERT_TRUE (selectionDriver.key ("Down"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return list.getText() == "Second"; }));
    // Choosing an item must already make the server bring that window to the front, which is why
    // this is checked before Connect is clicked.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return windows.broughtToFront.contains ("Second"); })) << "sent at once";
    selectionDriver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "WindowSelectionDialog");
    ASSERT_TRUE (selectionDriver.click (*findNamed<juce::TextButton> (*choice, "Connect")));

    // With two windows the handover comes only after the choice is confirmed, so it is waited for
    // here and not after fillIn.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return handed.connections.size() == 1; }));
    EXPECT_EQ (controller->getWindowName(), "Second");
    EXPECT_TRUE (handed.connections[0]->isConnected());
}
}
}
