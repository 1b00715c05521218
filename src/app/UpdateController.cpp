/*
 * Takes an update from the server check to a started installer. The worker threads report their
 * outcomes through listener methods that hand a step to post, and the step runs on the message
 * thread, where windows and alerts are handled. The counter attempt ties this together:
 * stopAttempt raises it when a window goes, and post drops a step that carries an older value.
 * Each worker's start therefore has to note the counter after the previous window is closed and
 * before the worker runs.
 */
#include "app/UpdateController.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/SafeFiles.h"
#include "app/UpdateSignature.h"

namespace
{
/** The updater's dialog. Escape and the close button hide it, and the framework deletes it
    on a later turn of the message loop; the attempt is ended at once, so that a transfer
    cannot finish in between. */
class UpdaterWindow : public juce::DialogWindow
{
public:
    UpdaterWindow (juce::Colour background, std::function<void()> endAttempt)
        : juce::DialogWindow (UpdateController::windowTitle, background, true, true), onClose (std::move (endAttempt))
    {
    }

    bool escapeKeyPressed() override
    {
        onClose();
        return juce::DialogWindow::escapeKeyPressed();
    }

    void closeButtonPressed() override
    {
        onClose();
        juce::DialogWindow::closeButtonPressed();
    }

private:
    std::function<void()> onClose;
};

const juce::String upToDateText { "This version of Vantor is up to date." };
const juce::String unreachableText { "Failed to connect to update server." };
const juce::String initiateFailedText { "Error initiating download of update.  Please try again." };
const juce::String failedToRunText { "Downloaded update failed to run.  Please try again." };
const juce::String vanishedText { "Downloaded update has vanished.  Please try again." };
const juce::String notVerifiedText { "Downloaded update could not be verified and has been deleted." };
const juce::String writeFailedText { "Attempting to write the update to the Documents folder failed.  Please try again." };
const juce::String connectionLostText { "Connection lost.  Please try again." };

// How long the opener may take to report a failure before it counts as started.
constexpr int openerFailureWaitMs = 500;

juce::String getPublicKeySetting()
{
    juce::String key;
    ConfigStore::getInstance()->getValue ({ ConfigKeys::Updater::section }, ConfigKeys::Updater::publicKey, key, {});
    return key;
}
}

/** Closes the updater window when the alert it belongs to is dismissed. */
class UpdateController::TeardownHandler : public juce::ModalComponentManager::Callback
{
public:
    explicit TeardownHandler (juce::WeakReference<UpdateController> controllerToTell)
        : controller (std::move (controllerToTell)) {}

    void modalStateFinished (int) override
    {
        // The alert can outlive the controller, hence the weak reference; if the window is already
        // gone, closeWindow does nothing.
        if (auto* c = controller.get())
            c->closeWindow();
    }

private:
    juce::WeakReference<UpdateController> controller;
};

UpdateController::UpdateController (Opener openerToUse, AlertPresenter alertPresenter)
    : opener (openerToUse ? std::move (openerToUse) : Opener (&UpdateController::openWithDesktop)),
      presenter (alertPresenter ? std::move (alertPresenter) : AlertPresenter (&UpdateController::showInformationAlert))
{
    // Made here, on the message thread, so that the workers only copy it.
    selfReference = this;
}

UpdateController::~UpdateController()
{
    // The timers go first, so that neither can call into a controller that is being taken down.
    teardownProxy.reset();
    releaseNotesProxy.reset();
    downloader.stop();
    downloader.discardDownload();
    // Deleting the window calls componentBeingDeleted and through it stopAttempt, which uses the
    // probe and the downloader, so both must still exist here.
    delete window;
    probe.stop (probeStopTimeoutMs);
}

void UpdateController::setListener (IUpdateController::Listener* newListener)
{
    listener = newListener;
}

void UpdateController::checkForUpdates()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (window != nullptr)
        return;
    // A worker left from an earlier check must end before the probe is started again; if it does
    // not stop in time, this request is dropped.
    if (probe.isThreadRunning() && ! probe.stop (probeStopTimeoutMs))
        return;

    showProbeWindow();
    // Set before the thread starts, because the probe thread reads it when it posts its result.
    probeAttempt = attempt;
    probe.start();
}

void UpdateController::post (int forAttempt, std::function<void (UpdateController&)> step)
{
    juce::MessageManager::callAsync ([self = selfReference, forAttempt, step = std::move (step)]
    {
        // Both tests are made on delivery, not when the step is posted. A check begun at attempt 4
        // whose window is closed meanwhile finds the counter at 5, and its step is dropped.
        if (auto* controller = self.get())
            if (controller->attempt == forAttempt)
                step (*controller);
    });
}

//==============================================================================
void UpdateController::newVersionAvailable()
{
    post (probeAttempt, [] (UpdateController& c) { c.revealReleaseNotes(); });
}

void UpdateController::upToDate()
{
    post (probeAttempt, [] (UpdateController& c)
    {
        // Closing the window raises attempt, but this step has already passed the test in post, so
        // the alert still appears.
        c.closeWindow();
        c.showUpdaterAlert (upToDateText);
    });
}

void UpdateController::updateServerUnreachable()
{
    post (probeAttempt, [] (UpdateController& c)
    {
        c.closeWindow();
        c.showUpdaterAlert (unreachableText);
    });
}

void UpdateController::revealReleaseNotes()
{
    // The probe window goes first; the notes open on the next turn of the message loop.
    closeWindow();
    releaseNotesProxy = std::make_unique<RevealReleaseNotesProxy> (*this, &UpdateController::showReleaseNotes);
}

void UpdateController::showReleaseNotes()
{
    auto notes = std::make_unique<ReleaseNotesComponent> (static_cast<ReleaseNotesComponent::Listener&> (*this));
    // The probe's results are read after its window was closed and its thread told to stop, so the
    // probe has to keep them beyond the end of its run.
    notes->setReleaseNotes (probe.getReleaseNotes());
    notes->setHeadline ("Vantor " + probe.getCurrentVersion() + " is now available (you have "
                        + probe.getOwnVersion() + ").");
    openWindow (std::move (notes), true);
}

//==============================================================================
void UpdateController::probeCancelled()
{
    // A result already on its way is dropped; the window closes after this click returns.
    ++attempt;
    if (probe.isThreadRunning())
        probe.stop (probeStopTimeoutMs);
    teardownProxy = std::make_unique<TeardownProxy> (*this, &UpdateController::closeWindow);
}

void UpdateController::releaseNotesCancelled()
{
    closeWindow();
}

void UpdateController::updateNowClicked()
{
    // Must come before the counter is noted and the download starts, since closing raises attempt
    // and stops the downloader. If the notes were open at attempt 6, closing makes it 7 and the
    // download carries 7; carrying 6, its outcomes would all be dropped.
    closeWindow();

    // Filled before the download starts, because downloadFinished reads it on the download thread
    // without a lock.
    expectedPayload = { probe.getCurrentVersion(), probe.getPayloadUrl(), probe.getPayloadHash(), probe.getPayloadSignature() };
    downloadFraction = 0.0;
    downloadAttempt = attempt;

    // The progress window opens after the start. No window is open at that point, so the
    // closeWindow call inside openWindow returns at once and does not end the new download.
    if (downloader.startDownload (expectedPayload.url, probe.getPayloadSize()))
        showProgressWindow();
    else
        showUpdaterAlert (initiateFailedText);
}

void UpdateController::downloadCancelled()
{
    if (downloader.isThreadRunning())
    {
        closeWindow();
        downloader.stop();
    }
}

//==============================================================================
void UpdateController::downloadProgress (juce::int64 bytesWritten, juce::int64 totalBytes)
{
    // 50 of 200 bytes give 0.25; a total of 0 or less gives -1.0, which also avoids dividing by
    // zero.
    downloadFraction = totalBytes > 0 ? (double) bytesWritten / (double) totalBytes : -1.0;
}

void UpdateController::downloadFinished()
{
    // Hashing a large installer takes a while: done here, before the message thread is asked.
    const auto& expected = expectedPayload;
    const bool verified = vantor::UpdateSignature::verifyDownload (juce::File (downloader.getTargetPath()),
                                                                   expected.version, expected.url,
                                                                   expected.sha256, expected.signature,
                                                                   getPublicKeySetting());
    // Only the verdict travels with the step. The file stays with the downloader until
    // startInstaller takes it, so a window closed before delivery still gets it deleted.
    post (downloadAttempt, [verified] (UpdateController& c) { c.startInstaller (verified); });
}

void UpdateController::startInstaller (bool verified)
{
    // Taken before the window goes: closing it ends the attempt, which deletes whatever the
    // downloader still holds.
    const auto download = downloader.takeDownload();
    closeWindow();

    // Tested before the verdict, so that a missing file gets its own message and not the one for a
    // failed verification.
    if (! download.existsAsFile())
        return showUpdaterAlert (vanishedText);

    if (! verified)
    {
        // After takeDownload the downloader no longer cleans up this file, so the failure exits up
        // to the move delete it themselves.
        download.deleteFile();
        return showUpdaterAlert (notVerifiedText);
    }

    // Only a verified installer reaches the Documents folder, under a name that replaces nothing.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto installer = vantor::SafeFiles::moveToFreshName (download, documents);
    if (installer == juce::File())
    {
        download.deleteFile();
        return showUpdaterAlert (writeFailedText);
    }

    // When the opener fails, the installer stays in the Documents folder and the listener is not
    // told.
    if (! opener (installer))
        return showUpdaterAlert (failedToRunText);

    if (listener != nullptr)
        listener->updateInstallerStarted();
}

void UpdateController::previousDownloadNotDeleted()
{
    // Built on the download thread and copied into the step, so the message thread need not ask
    // the downloader for the path later.
    const auto text = "Attempting to delete a previous version of the update in the Documents folder failed.\n"
                      "Please delete " + downloader.getTargetPath() + " and try again.";
    post (downloadAttempt, [text] (UpdateController& c)
    {
        // The progress window stays open behind the alert; dismissing the alert closes it through
        // the handler and so ends the attempt.
        c.showUpdaterAlert (text, new TeardownHandler (c.selfReference));
    });
}

void UpdateController::downloadWriteFailed()
{
    post (downloadAttempt, [] (UpdateController& c)
    {
        c.closeWindow();
        c.showUpdaterAlert (writeFailedText);
    });
}

void UpdateController::downloadTooLarge()
{
    post (downloadAttempt, [] (UpdateController& c)
    {
        // Closing first discards the download, so the file is already dealt with when the alert
        // says it has been deleted.
        c.closeWindow();
        c.showUpdaterAlert (notVerifiedText);
    });
}

void UpdateController::connectionLost()
{
    post (downloadAttempt, [] (UpdateController& c)
    {
        c.showUpdaterAlert (connectionLostText, new TeardownHandler (c.selfReference));
    });
}

//==============================================================================
void UpdateController::closeWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (window == nullptr)
        return;

    // The delete calls componentBeingDeleted before it returns, so window is null and the attempt
    // has ended by the time a caller goes on.
    auto* closing = window;
    closing->exitModalState (0);
    delete closing;   // componentBeingDeleted forgets it
}

void UpdateController::componentBeingDeleted (juce::Component& component)
{
    if (&component != window)
        return;

    // Whoever deleted the window (a button, Escape, the application quitting) ends the attempt.
    window = nullptr;
    stopAttempt();
}

void UpdateController::stopAttempt()
{
    // Raised before the threads are stopped, so that an outcome they posted before or while
    // stopping no longer matches.
    ++attempt;
    if (probe.isThreadRunning())
        probe.stop (probeStopTimeoutMs);
    // Also mid-verification: an installer that was never handed on is deleted.
    downloader.stop();
    // Only after the stop, so that the download thread is not still writing the file being
    // discarded.
    downloader.discardDownload();
}

void UpdateController::showProbeWindow()
{
    openWindow (std::make_unique<ProbeComponent> (static_cast<ProbeComponent::Listener&> (*this)), false);
}

void UpdateController::showProgressWindow()
{
    openWindow (std::make_unique<ProgressComponent> (static_cast<ProgressComponent::Listener&> (*this), downloadFraction), false);
}

void UpdateController::openWindow (std::unique_ptr<juce::Component> content, bool resizable)
{
    closeWindow();

    const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::TabbedComponent::backgroundColourId);
    // Escape and the close button call this ahead of the window's deletion, which then calls
    // stopAttempt again. The counter may rise twice, since post only tests whether the values are
    // equal.
    auto dialog = std::make_unique<UpdaterWindow> (background, [this] { stopAttempt(); });
    dialog->setContentOwned (content.release(), true);
    if (resizable)
    {
        const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        dialog->setResizable (true, true);
        dialog->setResizeLimits (300, 200, area.getWidth(), area.getHeight());
    }
    // setContentOwned was told to fit the dialog to its content, so its own width and height are
    // already the ones to centre.
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());

    window = dialog.release();
    // Registered before the window is shown and made modal, because the framework may delete it on
    // dismissal and componentBeingDeleted is what clears the pointer.
    window->addComponentListener (this);
    window->setVisible (true);
    window->enterModalState (true, nullptr, true);
}

void UpdateController::showUpdaterAlert (const juce::String& message, juce::ModalComponentManager::Callback* onDismissed)
{
    presenter (message, onDismissed);
}

//==============================================================================
bool UpdateController::openWithDesktop (const juce::File& file)
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { "xdg-open", file.getFullPathName() }, 0))
        return false;

    // A missing opener or one that finds no application ends at once with an error; an
    // opener still running after the wait has handed the file on.
    if (process.waitForProcessToFinish (openerFailureWaitMs))
        return process.getExitCode() == 0;
    return true;
}

void UpdateController::showInformationAlert (const juce::String& message, juce::ModalComponentManager::Callback* onDismissed)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, windowTitle, message, {}, nullptr, onDismissed);
}
