// The updater end to end against a local HTTP server: the check, the release notes, the
// download with its hash and signature check, every failure alert, and cancelling.

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/ProbeComponent.h"
#include "app/ProgressComponent.h"
#include "app/ReleaseNotesComponent.h"
#include "app/UpdateController.h"
#include "app/UpdateSignature.h"

#include "LocalHttpServer.h"
#include "UpdaterTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using vantor::test::LocalHttpServer;
using vantor::test::runMessageLoopFor;
using vantor::test::runMessageLoopUntil;

// The request target the controller is expected to ask for; the first test compares the server's
// request list with it.
const juce::String infoPath { "/downloads/VantorUpdateInfo.xml" };
const juce::String installerPath { "/downloads/setup.exe" };
const juce::String upToDate { "This version of Vantor is up to date." };
const juce::String notVerified { "Downloaded update could not be verified and has been deleted." };
const juce::String initiateFailed { "Error initiating download of update.  Please try again." };

bool onMessageThread()
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}

// Byte i is (i * 7) % 251, so byte 35 is 245 and byte 36 is 1. The pattern repeats every 251
// bytes, which does not line up with power-of-two block sizes, so a lost or swapped block changes
// the content.
juce::MemoryBlock installerBytes (int size)
{
    juce::MemoryBlock bytes ((size_t) size);
    for (int i = 0; i < size; ++i)
        bytes[(size_t) i] = (char) ((i * 7) % 251);
    return bytes;
}

// Looks at direct children only. The tests click the result with triggerClick(), which posts the
// click, so its effect shows once the message loop runs again.
juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

juce::Label* findLabel (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

/** The updater window on top of the modal stack, or nullptr. */
juce::DialogWindow* updaterWindow()
{
    // Index 0 is the topmost modal component. An alert window is not a DialogWindow, so one lying
    // above the updater window is passed over.
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (modal.getModalComponent (i)))
            if (dialog->getName() == UpdateController::windowTitle)
                return dialog;
    return nullptr;
}

// Gives nullptr both without an updater window and when the window holds another content type. The
// tests use this to tell the stages apart: probe, release notes, progress.
template <typename Content>
Content* shownContent()
{
    auto* window = updaterWindow();
    return window != nullptr ? dynamic_cast<Content*> (window->getContentComponent()) : nullptr;
}

template <typename Content>
Content* waitForContent()
{
    // The result of the wait is not needed: asking again gives nullptr if the content did not
    // appear.
    runMessageLoopUntil ([] { return shownContent<Content>() != nullptr; });
    return shownContent<Content>();
}

// Runs a real controller against the local server in a fresh home folder. The two steps that would
// reach the desktop, opening the installer and showing an alert, are replaced by recorders that
// fill opened and alerts. A recorded alert stays undismissed until a test calls dismissAlert(), so
// the state while an alert is up can be examined.
class UpdaterTest : public ::testing::Test, private IUpdateController::Listener
{
protected:
    struct Alert
    {
        juce::String text;
        bool onMessageThread;
        // Owned here and not run by itself. Clearing the list deletes the callback without
        // reporting a dismissal to the controller.
        std::unique_ptr<juce::ModalComponentManager::Callback> onDismissed;
    };

    void SetUp() override
    {
        // Drops an instance left from before, so the settings below go into a new one. The
        // server's port differs from run to run, so its address has to be set for each test.
        ConfigStore::deleteInstance();
        ASSERT_TRUE (documents().createDirectory());
        setSetting (ConfigKeys::Updater::serverAddress, server.getAddress());
        setSetting (ConfigKeys::Updater::publicKey, vantor::test::publisherKey().publicKey);
        makeController();
    }

    void TearDown() override
    {
        // The controller goes first because its recorders write into this fixture. The callbacks
        // of undismissed alerts are deleted after it, and the thread count is checked last so that
        // calls made during the teardown count too.
        controller.reset();
        alerts.clear();
        ConfigStore::deleteInstance();
        EXPECT_EQ (offThreadCalls, 0) << "a user-interface step ran off the message thread";
    }

    // An empty argument selects the recorder, so a test can replace either step or both. The old
    // controller is destroyed before the new one is built, so the two do not exist side by side.
    void makeController (UpdateController::Opener opener = {}, UpdateController::AlertPresenter presenter = {})
    {
        controller.reset();
        if (! opener)
            opener = [this] (const juce::File& file)
            {
                noteThread();
                opened.push_back (file);
                // Read at the time of the call, so a test may change openerSucceeds after the
                // controller has been made.
                return openerSucceeds;
            };
        if (! presenter)
            presenter = [this] (const juce::String& text, juce::ModalComponentManager::Callback* onDismissed)
            {
                noteThread();
                // Takes ownership of the raw callback pointer.
                alerts.push_back ({ text, onMessageThread(), std::unique_ptr<juce::ModalComponentManager::Callback> (onDismissed) });
            };
        controller = std::make_unique<UpdateController> (opener, presenter);
        controller->setListener (this);
    }

    // Counted apart from opened, because an opener that was called but failed must leave this at
    // zero.
    void updateInstallerStarted() override
    {
        noteThread();
        ++installersStarted;
    }

    // Counts instead of failing on the spot, as the call may come from another thread; the counter
    // is atomic for the same reason. TearDown() turns a count above zero into a test failure.
    void noteThread()
    {
        if (! onMessageThread())
            ++offThreadCalls;
    }

    static juce::File documents()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    /** What the private download folder holds, hidden files included. */
    static juce::StringArray cacheLeft()
    {
        juce::StringArray names;
        // Searches subfolders too, so a leftover at any depth is found, and an empty subfolder
        // counts as one.
        for (const auto& entry : juce::RangedDirectoryIterator (FileDownloader::getDownloadFolder(), true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        return names;
    }

    /** The Documents folder's entries other than the program's data folder. */
    static juce::StringArray downloadsLeft()
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (documents(), false, "*", juce::File::findFilesAndDirectories))
            if (entry.getFile().getFileName() != "Vantor v8")
                names.add (entry.getFile().getFileName());
        return names;
    }

    static void setSetting (const juce::String& key, const juce::String& value)
    {
        ConfigStore::getInstance()->setValue ({ ConfigKeys::Updater::section }, key, value);
    }

    // Takes raw bytes, so that content which is not valid UTF-8 goes out unchanged; serveText()
    // would pass it through a juce::String.
    void serveBytes (const juce::String& path, const std::string& bytes)
    {
        LocalHttpServer::Response response;
        response.body.append (bytes.data(), bytes.size());
        server.serve (path, response);
    }

    // Replaces what was published before. Tests rely on this to sign an installer first and then
    // publish the same information with one field altered.
    void publishInfo (const vantor::test::UpdateInfo& info)
    {
        server.serveText (infoPath, info.toXml());
    }

    /** Publishes the installer and an information file whose hash and signature match it. */
    vantor::test::UpdateInfo publishSignedInstaller (const juce::MemoryBlock& bytes,
                                                     LocalHttpServer::Response response = {},
                                                     const juce::String& pathAndQuery = installerPath + "?channel=beta/7")
    {
        // The body is overwritten, while the caller's framing and pause are kept.
        response.body = bytes;
        // The server matches without the query, so the response is stored under the bare path
        // while the address keeps the query. The default query ends in "beta/7": a file name taken
        // after the last slash of the whole address would be "7" instead of "setup.exe".
        server.serve (pathAndQuery.upToFirstOccurrenceOf ("?", false, false), response);

        vantor::test::UpdateInfo info;
        info.payloadUrl = server.urlFor (pathAndQuery);
        info.sha256 = vantor::test::sha256Of (bytes);
        // The signed text is made of version, address and hash, so these three must be final
        // before signing. The size is not part of it and can be changed afterwards without
        // spoiling the signature.
        info.signature = vantor::test::sign (vantor::test::publisherKey().privateKey,
                                             vantor::test::publisherText (info.version, info.payloadUrl, info.sha256));
        publishInfo (info);
        return info;
    }

    /** Starts a check and waits for its outcome: the release notes or one more alert. */
    void checkAndWait()
    {
        // Alerts recorded earlier must not end the wait, so it looks for a growing count. With one
        // alert already in the list it goes on until there are two, or until the notes appear.
        const auto alertsBefore = alerts.size();
        controller->checkForUpdates();
        runMessageLoopUntil ([&] { return alerts.size() > alertsBefore || shownContent<ReleaseNotesComponent>() != nullptr; });
    }

    // Counts all alerts in the list, not just new ones, so a test with several rounds clears the
    // list before each.
    bool waitForAlerts (size_t count)
    {
        return runMessageLoopUntil ([&] { return alerts.size() >= count; });
    }

    /** The notes shown for a newer version, then "Update Now". */
    void startUpdate()
    {
        // Returns with the click posted but not yet handled; the caller has to run the message
        // loop for the download to start. A failed ASSERT ends this helper and not the test that
        // called it.
        checkAndWait();
        auto* notes = shownContent<ReleaseNotesComponent>();
        ASSERT_NE (notes, nullptr);
        findButton (*notes, "Update Now")->triggerClick();
    }

    /** Exactly one alert was shown, with this text, and no updater window is left. */
    void expectSingleAlert (const juce::String& text)
    {
        // The count is asserted first, since the next line reads element 0.
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0].text, text);
        EXPECT_EQ (updaterWindow(), nullptr);
    }

    /** Information about a newer version whose installer lies on this server. */
    vantor::test::UpdateInfo newerVersion() const
    {
        // Sets no hash or signature of its own, which is enough for tests that stop at the release
        // notes. Tests that download use publishSignedInstaller().
        vantor::test::UpdateInfo info;
        info.payloadUrl = server.urlFor (installerPath);
        return info;
    }

    void dismissAlert (size_t index)
    {
        // Does what closing a real alert would do, then runs the loop briefly for window changes
        // that follow from it. The callback stays owned by the list.
        alerts[index].onDismissed->modalStateFinished (0);
        runMessageLoopFor (20);
    }

    // Destroyed in reverse: the controller first, the home folder last.
    vantor::test::ScopedFreshHome home;
    LocalHttpServer server;
    std::vector<Alert> alerts;
    std::vector<juce::File> opened;
    // What the recording opener answers; false plays a desktop that could not start the installer.
    bool openerSucceeds = true;
    int installersStarted = 0;
    std::atomic<int> offThreadCalls { 0 };
    std::unique_ptr<UpdateController> controller;
};

//==============================================================================
TEST_F (UpdaterTest, CheckShowsTheProbeWindowThenOffersTheNewerVersionWithItsNotes)
{
    auto info = newerVersion();
    // Two releases, so that the text compared below also shows their order and the blank lines
    // between them.
    info.releases = { { "Version 8.2.3.0", "Faster start", "New skins" }, { "Version 8.2.2.5", "Fixed export", "Fixed meters" } };
    publishInfo (info);

    // The windows take the tab background of the look-and-feel.
    juce::LookAndFeel_V4 lookAndFeel;
    const juce::Colour tabBackground (0xff35414d);
    lookAndFeel.setColour (juce::TabbedComponent::backgroundColourId, tabBackground);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // The default look-and-feel is a plain pointer to the local object above. Being declared after
    // it, this guard runs before that object is destroyed, also when an ASSERT leaves the test
    // early.
    const juce::ScopeGuard restoreLookAndFeel { [] { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); } };

    controller->checkForUpdates();
    // The message loop has not run since the call, so the probe window must be up by the time
    // checkForUpdates() returns.
    auto* probeWindow = updaterWindow();
    ASSERT_NE (probeWindow, nullptr);
    EXPECT_NE (dynamic_cast<ProbeComponent*> (probeWindow->getContentComponent()), nullptr);
    EXPECT_EQ (probeWindow->getContentComponent()->getBounds().getWidth(), 250);
    EXPECT_FALSE (probeWindow->isResizable());

    auto* notes = waitForContent<ReleaseNotesComponent>();
    ASSERT_NE (notes, nullptr);
    EXPECT_TRUE (alerts.empty());
    // Exactly one request, without a query.
    EXPECT_EQ (server.getRequests(), juce::StringArray (infoPath));

    EXPECT_EQ (findLabel (*notes)->getText(), "Vantor 8.2.3.0 is now available (you have 8.2.2.1).");
    juce::TextEditor* box = nullptr;
    for (auto* child : notes->getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            box = editor;
    ASSERT_NE (box, nullptr);
    // Each release gives its title, a blank line, one line per note and a closing blank line.
    EXPECT_EQ (box->getText(), "Version 8.2.3.0\n\nFaster start\nNew skins\n\nVersion 8.2.2.5\n\nFixed export\nFixed meters\n\n");

    auto* window = updaterWindow();
    EXPECT_EQ (window->getName(), "Vantor Updater");
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (window->getConstrainer()->getMinimumWidth(), 300);
    EXPECT_EQ (window->getConstrainer()->getMinimumHeight(), 200);
    EXPECT_EQ (notes->getWidth(), 600);
    EXPECT_EQ (notes->getHeight(), 590);
    EXPECT_EQ (window->getBackgroundColour(), tabBackground);

    // A second check while the notes are shown does nothing.
    controller->checkForUpdates();
    // Something that must not happen cannot be waited for, so the loop runs for a fixed time in
    // which a second request would show up.
    runMessageLoopFor (200);
    EXPECT_EQ (updaterWindow(), window);
    EXPECT_EQ (server.getRequests().size(), 1);
    EXPECT_TRUE (alerts.empty());

    findButton (*notes, "Cancel")->triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([] { return updaterWindow() == nullptr; }));
    // Cancelling at the notes must not have started a download.
    EXPECT_TRUE (downloadsLeft().isEmpty());
}

TEST_F (UpdaterTest, OnlyAGreaterFieldBeforeTheLastOfTheShorterVersionOffersTheUpdate)
{
    struct Case
    {
        const char* published;
        bool offered;
    };
    const Case cases[] = {
        { "8.2.3.0", true }, { "8.3.0.0", true },
        { "8.2.2.9", false },   // the last field never takes part
        { "8.2.3", false },     // three fields: only the first two take part
        { "7.9.9.9", false }, { "8.2.1.9", false }, { "8.2.2.1", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.published);
        auto info = newerVersion();
        info.version = c.published;
        publishInfo (info);

        alerts.clear();
        checkAndWait();
        if (c.offered)
        {
            auto* notes = shownContent<ReleaseNotesComponent>();
            ASSERT_NE (notes, nullptr);
            EXPECT_TRUE (alerts.empty());
            // The notes have to be closed before the next round, because a check does nothing
            // while they are shown.
            findButton (*notes, "Cancel")->triggerClick();
            EXPECT_TRUE (runMessageLoopUntil ([] { return updaterWindow() == nullptr; }));
        }
        else
        {
            expectSingleAlert (upToDate);
        }
    }
}

TEST_F (UpdaterTest, IncompleteInformationReportsUpToDate)
{
    struct Case
    {
        const char* name;
        std::function<void (vantor::test::UpdateInfo&)> change;
    };
    const Case cases[] = {
        { "no Windows payload", [] (auto& info) { info.withWindowsPayload = false; } },
        { "no releases", [] (auto& info) { info.withReleases = false; } },
        { "no version element", [] (auto& info) { info.releases.clear(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto info = newerVersion();
        // High enough to be offered on its number alone, so the part that is missing is what leads
        // to "up to date".
        info.version = "9.0.0.0";
        c.change (info);
        publishInfo (info);

        // expectSingleAlert() wants exactly one alert, so those of earlier rounds have to go.
        alerts.clear();
        checkAndWait();
        expectSingleAlert (upToDate);
    }
}

TEST_F (UpdaterTest, NoInformationFileReportsTheServerUnreachable)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        { "nobody listening", [] { setSetting (ConfigKeys::Updater::serverAddress, "127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort())); } },
        { "no such file", [] {} },
        { "not XML", [this] { server.serveText (infoPath, "<html><body>maintenance</body>"); } },
        { "3 bytes ending in half a character", [this] { serveBytes (infoPath, "<u\xca"); } },
        { "a processing instruction in an unclosed element", [this] { serveBytes (infoPath, "<c><?a?>x"); } },
        { "nested too deep", [this]
          {
              std::string nested;
              for (int i = 0; i < 300000; ++i)
                  nested += "<a>";
              serveBytes (infoPath, nested);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.arrange();
        alerts.clear();
        checkAndWait();
        expectSingleAlert ("Failed to connect to update server.");
    }
}

TEST_F (UpdaterTest, TheFrameworkAlertCarriesTheUpdaterTitle)
{
    // Uses the controller's own alert function in place of the recorder, so a real alert window
    // opens. The opener is a dummy, as this test does not get as far as a download.
    makeController ([] (const juce::File&) { return false; }, &UpdateController::showInformationAlert);
    // A port without a listener makes the check fail, which is a short way to an alert.
    setSetting (ConfigKeys::Updater::serverAddress, "127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()));
    controller->checkForUpdates();

    juce::AlertWindow* alert = nullptr;
    runMessageLoopUntil ([&]
    {
        // Without a modal component this is nullptr, and the cast then gives nullptr as well, so
        // the wait goes on.
        auto* top = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        alert = dynamic_cast<juce::AlertWindow*> (top);
        return alert != nullptr;
    });
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Vantor Updater");
    EXPECT_EQ (alert->getNumButtons(), 1);
    EXPECT_EQ (updaterWindow(), nullptr);

    alert->triggerButtonClick ("OK");
    // Waits until nothing is modal any more, so that the alert does not reach into the next test.
    EXPECT_TRUE (runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
}

//==============================================================================
TEST_F (UpdaterTest, VerifiedDownloadIsHandedToTheOpenerWithOrWithoutALength)
{
    struct Case
    {
        const char* name;
        LocalHttpServer::Framing framing;
        bool indeterminate;
    };
    // The transfer stops after 100000 of 300000 bytes. With a length that is a fraction of about
    // 0.33, inside the 0.3 to 0.4 checked below; without one the shown fraction has to be
    // negative.
    const Case cases[] = {
        { "announced length", LocalHttpServer::Framing::withLength, false },
        { "no length", LocalHttpServer::Framing::withoutLength, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        opened.clear();
        installersStarted = 0;
        // The file of the previous round must go, since a name already taken in Documents makes
        // the controller choose another one.
        documents().getChildFile ("setup.exe").deleteFile();

        const auto bytes = installerBytes (300000);
        LocalHttpServer::Response response;
        response.framing = c.framing;
        response.pauseAfterBytes = 100000;
        publishSignedInstaller (bytes, response);
        startUpdate();

        // Part-way: a fraction of the announced length, or a moving bar without one.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return server.waitUntilPaused (0); }));
        auto* progress = waitForContent<ProgressComponent>();
        ASSERT_NE (progress, nullptr);
        if (c.indeterminate)
            EXPECT_TRUE (runMessageLoopUntil ([&] { return progress->getShownFraction() < 0.0; }));
        else
            EXPECT_TRUE (runMessageLoopUntil ([&] { return progress->getShownFraction() > 0.3 && progress->getShownFraction() < 0.4; }))
                << progress->getShownFraction();

        // Until this call the server thread stays in the paused response and takes no other
        // connection.
        server.release();
        EXPECT_TRUE (runMessageLoopUntil ([&] { return ! opened.empty(); }));

        const auto target = documents().getChildFile ("setup.exe");
        ASSERT_EQ (opened.size(), 1u);
        // The name comes from the path of the address, although its query contains a slash.
        EXPECT_EQ (opened[0], target);
        juce::MemoryBlock written;
        EXPECT_TRUE (target.loadFileAsData (written));
        EXPECT_EQ (written, bytes);
        EXPECT_EQ (installersStarted, 1);
        EXPECT_TRUE (alerts.empty()) << (alerts.empty() ? "" : alerts[0].text);
        EXPECT_EQ (updaterWindow(), nullptr);
        EXPECT_EQ (downloadsLeft(), juce::StringArray ("setup.exe"));
        // The private download folder must be empty too: the verified file is handed on without
        // leaving a copy there.
        EXPECT_TRUE (cacheLeft().isEmpty()) << cacheLeft().joinIntoString (", ");
    }
}

TEST_F (UpdaterTest, PayloadNamedLikeAUserFileLeavesThatFileByteIdentical)
{
    const auto thesis = documents().getChildFile ("Thesis.odt");
    // 777 bytes against 5000 for the installer, so the two contents cannot be mistaken for each
    // other.
    const auto usersBytes = installerBytes (777);
    ASSERT_TRUE (thesis.replaceWithData (usersBytes.getData(), usersBytes.getSize()));

    const auto bytes = installerBytes (5000);
    publishSignedInstaller (bytes, {}, "/downloads/Thesis.odt");
    startUpdate();
    // The opener comes last, so once it has been called the installer has its final name and both
    // files can be compared.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! opened.empty(); }));

    juce::MemoryBlock kept, installer;
    ASSERT_TRUE (thesis.loadFileAsData (kept));
    EXPECT_EQ (kept, usersBytes);
    ASSERT_EQ (opened.size(), 1u);
    // The name is taken, so the number goes before the extension and the user's file is not
    // touched.
    EXPECT_EQ (opened[0], documents().getChildFile ("Thesis (2).odt"));
    ASSERT_TRUE (opened[0].loadFileAsData (installer));
    EXPECT_EQ (installer, bytes);
    EXPECT_TRUE (cacheLeft().isEmpty()) << cacheLeft().joinIntoString (", ");
}

TEST_F (UpdaterTest, EndingTheAttemptWhileTheDownloadIsVerifiedLeavesNothing)
{
    // Large enough that hashing it takes a while.
    publishSignedInstaller (installerBytes (8 * 1024 * 1024));
    startUpdate();
    // Past this point the message loop stands still until the window is deleted, so the transfer
    // can end without its result being handled.
    ASSERT_NE (waitForContent<ProgressComponent>(), nullptr);

    // The message loop is held while the transfer ends, so that its result waits in the
    // queue; the window then goes as when the program quits.
    const auto finished = FileDownloader::getDownloadFolder().getChildFile ("setup.exe");
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    // Sleeps instead of running the loop. The limit of 20000 ms keeps a stalled transfer from
    // hanging the test.
    while (! finished.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
    ASSERT_TRUE (finished.existsAsFile());
    delete updaterWindow();

    // Now the waiting result is delivered, with the window already gone. It must neither move the
    // file to Documents nor open it nor raise an alert.
    runMessageLoopFor (300);
    EXPECT_TRUE (downloadsLeft().isEmpty()) << downloadsLeft().joinIntoString (", ");
    EXPECT_TRUE (cacheLeft().isEmpty()) << cacheLeft().joinIntoString (", ");
    EXPECT_TRUE (opened.empty());
    EXPECT_TRUE (alerts.empty()) << (alerts.empty() ? "" : alerts[0].text);
}

TEST_F (UpdaterTest, StreamBeyondTheAnnouncedSizeIsCutAndDeleted)
{
    struct Case
    {
        const char* name;
        LocalHttpServer::Framing framing;
    };
    // In both cases 200000 bytes arrive where the information file allows 100000. With a length
    // the excess is known from the header; without one it shows only while the bytes come in.
    const Case cases[] = {
        { "longer length announced by the server", LocalHttpServer::Framing::withLength },
        { "no length from the server", LocalHttpServer::Framing::withoutLength },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        alerts.clear();
        LocalHttpServer::Response response;
        response.framing = c.framing;
        auto info = publishSignedInstaller (installerBytes (200000), response);
        // The hash and signature still match the whole installer, as the size is not signed. The
        // size is therefore the one reason left to refuse the download.
        info.size = "100000";
        publishInfo (info);

        startUpdate();
        ASSERT_TRUE (waitForAlerts (1));
        expectSingleAlert (notVerified);
        EXPECT_TRUE (downloadsLeft().isEmpty()) << downloadsLeft().joinIntoString (", ");
        EXPECT_TRUE (cacheLeft().isEmpty()) << cacheLeft().joinIntoString (", ");
        EXPECT_TRUE (opened.empty());
    }

    // The announced size itself is accepted.
    alerts.clear();
    // The limit is inclusive: 100000 bytes with an announced size of 100000 pass.
    const auto bytes = installerBytes (100000);
    auto info = publishSignedInstaller (bytes);
    info.size = "100000";
    publishInfo (info);
    startUpdate();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! opened.empty(); }));
    EXPECT_TRUE (alerts.empty()) << (alerts.empty() ? "" : alerts[0].text);
}

TEST_F (UpdaterTest, DownloadCutShortReportsConnectionLostAndKeepsNothing)
{
    LocalHttpServer::Response response;
    // The server announces 100000 bytes, sends 50000 and closes the connection, so the loss shows
    // as a difference from the announced length.
    response.framing = LocalHttpServer::Framing::cutShort;
    publishSignedInstaller (installerBytes (50000), response);
    startUpdate();

    ASSERT_TRUE (waitForAlerts (1));
    EXPECT_EQ (alerts[0].text, "Connection lost.  Please try again.");
    EXPECT_NE (shownContent<ProgressComponent>(), nullptr);   // until the alert is dismissed
    EXPECT_TRUE (downloadsLeft().isEmpty()) << downloadsLeft().joinIntoString (", ");

    // Here the window goes when the alert is dismissed, unlike after a failed verification, where
    // it is already gone when the alert appears.
    dismissAlert (0);
    EXPECT_EQ (updaterWindow(), nullptr);
    EXPECT_TRUE (opened.empty());
    EXPECT_EQ (installersStarted, 0);
}

TEST_F (UpdaterTest, UnverifiedDownloadIsDeletedAndNeverOpened)
{
    const auto bytes = installerBytes (20000);
    const auto publisher = vantor::test::publisherKey();

    struct Case
    {
        const char* name;
        std::function<void (vantor::test::UpdateInfo&)> tamper;
    };
    const Case cases[] = {
        { "hash of other bytes, signed", [&] (auto& info)
          {
              // The hash belongs to 20001 bytes while 20000 are served. It is signed anew, so the
              // signature is valid and only the comparison with the downloaded file can fail.
              info.sha256 = vantor::test::sha256Of (installerBytes (20001));
              info.signature = vantor::test::sign (publisher.privateKey, vantor::test::publisherText (info.version, info.payloadUrl, info.sha256));
          } },
        { "signed by another key", [&] (auto& info)
          {
              // The text is the right one, but the key is not the one in the settings.
              info.signature = vantor::test::sign (vantor::test::otherKey().privateKey,
                                                   vantor::test::publisherText (info.version, info.payloadUrl, info.sha256));
          } },
        { "signature over another version", [&] (auto& info)
          {
              // The published version stays as it was, so the signed text and the one built from
              // the information file differ in the version alone.
              info.signature = vantor::test::sign (publisher.privateKey, vantor::test::publisherText ("8.2.4.0", info.payloadUrl, info.sha256));
          } },
        { "signature over another URL", [&] (auto& info)
          {
              // The hash still fits the file, so this shows that the address is bound by the
              // signature as well.
              info.signature = vantor::test::sign (publisher.privateKey,
                                                   vantor::test::publisherText (info.version, info.payloadUrl + "&x=1", info.sha256));
          } },
        { "no signature", [] (auto& info) { info.signature = {}; } },
        { "no hash", [] (auto& info) { info.sha256 = {}; } },
        { "signature with letters the parser would skip", [] (auto& info) { info.signature = "zz" + info.signature; } },
        { "no public key set", [] (auto&) { setSetting (ConfigKeys::Updater::publicKey, {}); } },
        { "another publisher's key set", [] (auto&) { setSetting (ConfigKeys::Updater::publicKey, vantor::test::otherKey().publicKey); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The last two cases change the stored key, so each round starts by setting the right one
        // again.
        setSetting (ConfigKeys::Updater::publicKey, publisher.publicKey);
        // Every round starts from information that would pass, so the single change made by
        // tamper() is what causes the refusal.
        auto info = publishSignedInstaller (bytes);
        c.tamper (info);
        publishInfo (info);

        alerts.clear();
        startUpdate();
        ASSERT_TRUE (waitForAlerts (1));
        expectSingleAlert (notVerified);
        EXPECT_TRUE (downloadsLeft().isEmpty()) << downloadsLeft().joinIntoString (", ");
        EXPECT_TRUE (opened.empty());
        EXPECT_EQ (installersStarted, 0);
    }
}

TEST_F (UpdaterTest, OpenerFailureIsReported)
{
    openerSucceeds = false;
    publishSignedInstaller (installerBytes (1000));
    startUpdate();

    ASSERT_TRUE (waitForAlerts (1));
    expectSingleAlert ("Downloaded update failed to run.  Please try again.");
    // The recorder notes the file before it answers, so the call is listed although it reports
    // failure. The listener must not hear of a started installer.
    EXPECT_EQ (opened.size(), 1u);
    EXPECT_EQ (installersStarted, 0);
}

TEST_F (UpdaterTest, PreviousDownloadThatCannotBeDeletedIsNamed)
{
    // A folder with content stands in the way; even the super-user cannot delete it as a file.
    const auto blocker = FileDownloader::getDownloadFolder().getChildFile ("setup.exe");
    // create() also makes the missing parent folders, so "setup.exe" becomes a folder with a file
    // in it at the very place the download needs.
    ASSERT_TRUE (blocker.getChildFile ("keep.txt").create());

    publishSignedInstaller (installerBytes (1000));
    startUpdate();

    ASSERT_TRUE (waitForAlerts (1));
    EXPECT_EQ (alerts[0].text, "Attempting to delete a previous version of the update in the Documents folder failed.\n"
                               "Please delete " + blocker.getFullPathName() + " and try again.");
    EXPECT_NE (shownContent<ProgressComponent>(), nullptr);
    dismissAlert (0);
    EXPECT_EQ (updaterWindow(), nullptr);
    // The attempt must leave the obstacle as it was, contents included.
    EXPECT_TRUE (blocker.getChildFile ("keep.txt").existsAsFile());
    EXPECT_TRUE (opened.empty());
}

TEST_F (UpdaterTest, MissingDocumentsFolderReportsTheWriteFailure)
{
    publishSignedInstaller (installerBytes (1000));
    // The steps of startUpdate() are done by hand, because the folder has to disappear between the
    // check and the click.
    checkAndWait();
    ASSERT_NE (shownContent<ReleaseNotesComponent>(), nullptr);

    ASSERT_TRUE (documents().deleteRecursively());
    findButton (*shownContent<ReleaseNotesComponent>(), "Update Now")->triggerClick();

    ASSERT_TRUE (waitForAlerts (1));
    expectSingleAlert ("Attempting to write the update to the Documents folder failed.  Please try again.");
    EXPECT_TRUE (opened.empty());
}

TEST_F (UpdaterTest, InstallerAddressWithoutAUsableFileNameIsNotDownloaded)
{
    struct Case
    {
        const char* name;
        juce::String url;
    };
    // The first four addresses give no file name that could be used: the last segment is empty, is
    // the parent folder or does not exist. The empty payload and the local file are not HTTP
    // addresses. The last case has a good name, but nothing answers; it ends in the same alert.
    const Case cases[] = {
        { "empty last segment", server.urlFor ("/downloads/") },
        { "empty segment before the query", server.urlFor ("/downloads/?file=setup.exe") },
        { "parent folder", server.urlFor ("/downloads/..") },
        { "no path", server.urlFor ({}) },
        { "empty payload", {} },
        { "a local file", "file:///etc/hostname" },
        { "nobody listening", "http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()) + "/setup.exe" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        vantor::test::UpdateInfo info;
        info.payloadUrl = c.url;
        publishInfo (info);

        alerts.clear();
        startUpdate();
        ASSERT_TRUE (waitForAlerts (1));
        expectSingleAlert (initiateFailed);
        EXPECT_TRUE (downloadsLeft().isEmpty()) << downloadsLeft().joinIntoString (", ");
        // contains() compares whole targets, so this says that the address ending in a slash was
        // refused before any request for it was sent.
        EXPECT_FALSE (server.getRequests().contains ("/downloads/"));
    }
}

TEST_F (UpdaterTest, ClosingTheProgressWindowStopsTheDownloadSilently)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::DialogWindow&)> close;
    };
    // Three ways for the window to go: through its own button, through the keyboard, and by being
    // deleted from outside without any closing step.
    const Case cases[] = {
        { "Cancel button", [] (auto& window) { findButton (*window.getContentComponent(), "Cancel")->triggerClick(); } },
        { "Escape key", [] (juce::Component& window) { window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "deleted as on quitting", [] (auto& window) { delete &window; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocalHttpServer::Response response;
        // 40000 of 100000 bytes are out when the window closes, so there is a partial file to
        // clean up.
        response.pauseAfterBytes = 40000;
        publishSignedInstaller (installerBytes (100000), response);
        startUpdate();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return server.waitUntilPaused (0); }));
        ASSERT_NE (waitForContent<ProgressComponent>(), nullptr);

        c.close (*updaterWindow());
        EXPECT_TRUE (runMessageLoopUntil ([] { return updaterWindow() == nullptr; }));

        // Whatever the server sends now, the attempt has ended.
        server.release();
        EXPECT_TRUE (runMessageLoopUntil ([&] { return downloadsLeft().isEmpty(); }))
            << downloadsLeft().joinIntoString (", ");
        // Gives a late result time to arrive, so that an alert or an opened file would be seen.
        runMessageLoopFor (300);
        EXPECT_TRUE (alerts.empty()) << (alerts.empty() ? "" : alerts[0].text);
        EXPECT_TRUE (opened.empty());
    }
}

TEST_F (UpdaterTest, CancelledCheckEndsWithoutAReportAndAllowsTheNext)
{
    const auto info = newerVersion();
    LocalHttpServer::Response held;
    const auto xml = info.toXml();
    held.body.append (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    // Ten bytes are not the whole file, so the check is certain to be still running when Cancel is
    // clicked.
    held.pauseAfterBytes = 10;
    server.serve (infoPath, held);

    controller->checkForUpdates();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return server.waitUntilPaused (0); }));
    auto* probe = shownContent<ProbeComponent>();
    ASSERT_NE (probe, nullptr);
    findButton (*probe, "Cancel")->triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([] { return updaterWindow() == nullptr; }));

    // The rest of the file now goes out to a check that was given up. It must bring up neither
    // notes nor an alert, and the server becomes free for the next request.
    server.release();
    runMessageLoopFor (300);
    EXPECT_TRUE (alerts.empty()) << (alerts.empty() ? "" : alerts[0].text);
    EXPECT_EQ (updaterWindow(), nullptr);

    // The next check runs as usual.
    publishInfo (info);
    checkAndWait();
    EXPECT_NE (shownContent<ReleaseNotesComponent>(), nullptr);
}
}
