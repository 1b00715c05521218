#pragma once

#include "app/FileDownloader.h"
#include "app/IUpdateController.h"
#include "app/ProbeComponent.h"
#include "app/ProgressComponent.h"
#include "app/ReleaseNotesComponent.h"
#include "app/TimerProxy.h"
#include "app/UpdateProbe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/** The updater: checks the update server, shows the release notes of a newer version,
    downloads its installer into the program's private download folder, checks the
    installer's size, hash and its publisher's signature there, moves it into the Documents
    folder under a name that replaces no file, hands it to the desktop's opener and tells the
    listener, which then quits the application.

    Every step shows a modal window titled "Vantor Updater" (checking, release notes,
    download progress); every failure ends in an information alert with that title. One
    window is open at a time; a check is ignored while one is. The probe and the download
    run on threads of their own and post their outcomes to the message thread; an outcome
    that arrives after its window was closed or cancelled is dropped, and the download of an
    attempt that ended is deleted. A download longer than announced, or whose hash or
    signature does not match the published one (or that is unsigned, or when no public key
    is set) is deleted and never opened.

    The opener and the alert presenter can be replaced (tests record instead of opening).
    Create, use and delete on the message thread; the controller lives as long as the
    application. */
class UpdateController : public IUpdateController,
                         private UpdateProbe::Listener,
                         private ProbeComponent::Listener,
                         private ReleaseNotesComponent::Listener,
                         private ProgressComponent::Listener,
                         private FileDownloader::Listener,
                         private juce::ComponentListener
{
public:
    /** Starts the verified installer; true when it was started. */
    using Opener = std::function<bool (const juce::File& installer)>;
    /** Shows an information alert; onDismissed (owned by the presenter, may be nullptr)
        is told when the alert goes away. */
    using AlertPresenter = std::function<void (const juce::String& message, juce::ModalComponentManager::Callback* onDismissed)>;

    /** Empty functions stand for openWithDesktop and showInformationAlert. */
    explicit UpdateController (Opener opener = {}, AlertPresenter alertPresenter = {});
    ~UpdateController() override;

    void setListener (IUpdateController::Listener* newListener) override;
    void checkForUpdates() override;

    /** Hands the file to the desktop's opener, "xdg-open" with the path as its one
        argument (never through a shell); false when it could not be started or reported
        a failure at once. */
    static bool openWithDesktop (const juce::File& file);

    /** The framework's asynchronous information box titled "Vantor Updater". */
    static void showInformationAlert (const juce::String& message, juce::ModalComponentManager::Callback* onDismissed);

    static inline const juce::String windowTitle { "Vantor Updater" };
    static constexpr int probeStopTimeoutMs = 3000;

private:
    using TeardownProxy = TimerProxy<UpdateController>;
    using RevealReleaseNotesProxy = TimerProxy<UpdateController>;
    class TeardownHandler;

    /** What the information file announced for the installer being downloaded. */
    struct Payload
    {
        juce::String version, url, sha256, signature;
    };

    // Probe thread.
    void newVersionAvailable() override;
    void upToDate() override;
    void updateServerUnreachable() override;

    // Download thread.
    void downloadProgress (juce::int64 bytesWritten, juce::int64 totalBytes) override;
    void downloadFinished() override;
    void previousDownloadNotDeleted() override;
    void downloadWriteFailed() override;
    void connectionLost() override;
    void downloadTooLarge() override;

    // Message thread.
    void probeCancelled() override;
    void releaseNotesCancelled() override;
    void updateNowClicked() override;
    void downloadCancelled() override;
    void componentBeingDeleted (juce::Component& component) override;

    void revealReleaseNotes();
    void startInstaller (bool verified);
    void closeWindow();
    /** Ends the current attempt: later results are dropped and the threads are stopped. */
    void stopAttempt();
    void showProbeWindow();
    void showReleaseNotes();
    void showProgressWindow();
    void openWindow (std::unique_ptr<juce::Component> content, bool resizable);
    void showUpdaterAlert (const juce::String& message, juce::ModalComponentManager::Callback* onDismissed = nullptr);

    /** Runs the step on the message thread unless the attempt it belongs to has ended
        meanwhile (its window closed or cancelled) or the controller is gone. */
    void post (int forAttempt, std::function<void (UpdateController&)> step);

    UpdateProbe probe { *this };
    juce::DialogWindow* window = nullptr;   // owned; deleted by closeWindow or when dismissed
    FileDownloader downloader { *this };
    IUpdateController::Listener* listener = nullptr;
    std::unique_ptr<RevealReleaseNotesProxy> releaseNotesProxy;
    std::unique_ptr<TeardownProxy> teardownProxy;

    Opener opener;
    AlertPresenter presenter;

    // Written by the download thread, shown by the progress window; negative when the
    // download's length is unknown.
    std::atomic<double> downloadFraction { 0.0 };
    Payload expectedPayload;

    // Counts ended attempts (message thread only); each worker carries the value its
    // attempt started with.
    int attempt = 0;
    int probeAttempt = 0;
    int downloadAttempt = 0;

    juce::WeakReference<UpdateController> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateController)
    JUCE_DECLARE_NON_COPYABLE (UpdateController)
};
