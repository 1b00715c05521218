/*
 * Runs the dialogs that turn a user's choice of server into a ready connection. showConnectDialog
 * puts a fresh connection into the connect dialog, handleDialogAccepted takes it back out, and a
 * second dialog follows if the server has several windows; the listener then receives the
 * connection. Both dialogs go through launch, which tracks them for the destructor and drops
 * results that arrive too late. The password and window name picked up on the way are what
 * startReconnecting later passes to the agent.
 */
#include "ConnectionController.h"

#include "ui/api/ConnectionDialogContentComponent.h"
#include "ui/api/ReconnectionAgent.h"
#include "ui/api/WindowSelectionDialogContentComponent.h"

ConnectionController::ConnectionController (int applicationMode, Listener& listenerToTell)
    : mode (applicationMode), listener (listenerToTell)
{
}

ConnectionController::~ConnectionController()
{
    // A dialog still open goes with the controller; its callback then finds no controller.
    // Hidden first, as Escape would: deleted with its address editor focused, it crashed.
    for (auto& dialog : openDialogs)
        if (auto* window = dialog.getComponent())
        {
            window->setVisible (false);
            delete window;
        }
}

juce::String ConnectionController::dialogTitle (int applicationMode)
{
    switch (applicationMode)
    {
        case 0:  return "Connect To Server";
        case 1:  return "Connect To Vantor Server";
        case 2:  return "Connect To Vantor Veyl Server";
        default: return {};
    }
}

// Wraps the raw pointer at once so that it has an owner. The result can be null, and callers check
// for that.
static std::unique_ptr<IApiConnection> makeConnection (int kind)
{
    return std::unique_ptr<IApiConnection> (createApiConnection (kind));
}

void ConnectionController::showConnectDialog()
{
    auto connection = makeConnection (connectionKind (mode));
    if (connection == nullptr)
        return;

    auto content = std::make_unique<ConnectionDialogContentComponent>();
    content->setConnection (std::move (connection));
    // Kept because launch takes the content over, while discovery starts only once the dialog
    // exists.
    auto* dialogContent = content.get();
    launch (std::move (content), dialogTitle (mode), [this] (int result, juce::Component& shown)
    {
        auto& accepted = static_cast<ConnectionDialogContentComponent&> (shown);
        accepted.stopDiscovery();
        // Result 0 means the dialog was closed without connecting; discovery is stopped in either
        // case, but only an accepted dialog goes on.
        if (result != 0)
            handleDialogAccepted (accepted);
    });
    dialogContent->startDiscovery();
}

// Takes ownership of the content and returns while the dialog is still open. onClose may capture
// the controller directly, because it is skipped once the controller or the content has gone.
void ConnectionController::launch (std::unique_ptr<juce::Component> content, const juce::String& title,
                                   std::function<void (int, juce::Component&)> onClose)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::TabbedComponent::backgroundColourId);
    options.content.setOwned (content.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    auto* dialog = options.launchAsync();
    // Safe pointers of dialogs already deleted read as null, so the list is trimmed each time a
    // new dialog is added.
    openDialogs.removeIf ([] (auto& open) { return open == nullptr; });
    openDialogs.add (dialog);

    // The content is still alive when the callback runs: the dialog is deleted after it.
    juce::WeakReference<ConnectionController> self (this);
    juce::Component::SafePointer<juce::Component> shown (dialog->getContentComponent());
    juce::ModalComponentManager::getInstance()->attachCallback (dialog, juce::ModalCallbackFunction::create (
        [self, shown, onClose = std::move (onClose)] (int result)
        {
            if (self != nullptr && shown != nullptr)
                onClose (result, *shown);
        }));
}

void ConnectionController::handleDialogAccepted (ConnectionDialogContentComponent& content)
{
    // Read now, while the content still exists; startReconnecting needs it later.
    password = content.getPassword();
    auto connection = content.takeConnection();
    if (connection == nullptr)
        return;

    const auto windows = connection->getWindows();
    // With no window or just one there is nothing to choose, so the connection is handed over
    // without a second dialog.
    if (windows.size() < 2)
        return listener.connectionEstablished (std::move (connection));

    launch (std::make_unique<WindowSelectionDialogContentComponent> (std::move (connection), windows),
            "Connect To Vantor Server", [this] (int result, juce::Component& shown)
            {
                if (result != 0)
                    handleWindowSelected (static_cast<WindowSelectionDialogContentComponent&> (shown));
            });
}

// Runs while the dialog's content is still alive, so both the name and the connection are fetched
// here.
void ConnectionController::handleWindowSelected (WindowSelectionDialogContentComponent& content)
{
    windowName = content.getWindowName();
    if (auto connection = content.takeConnection())
        listener.connectionEstablished (std::move (connection));
}

void ConnectionController::startReconnecting (const juce::String& host)
{
    // One agent is reused for later starts. Its factory captures the server kind, not the
    // controller, because it is also called on the discovery thread.
    if (agent == nullptr)
        agent = std::make_unique<ReconnectionAgent> (listener, [kind = connectionKind (mode)] { return makeConnection (kind); });
    agent->start (host, password, windowName);
}

void ConnectionController::stopReconnecting()
{
    // Destroying the agent ends its discovery and cancels a pending hand-over; isReconnecting is
    // false from here on.
    agent.reset();
}
