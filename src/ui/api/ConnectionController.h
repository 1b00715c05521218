#pragma once

#include "ui/api/IConnectionController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ConnectionDialogContentComponent;
class ReconnectionAgent;
class WindowSelectionDialogContentComponent;

/** The application's one connection controller, made with the application mode of its first
    use: mode 2 connects to the sibling edition's servers, any other mode to this program's.
    It keeps the password and the window chosen in the last dialogs for reconnecting.
    Message thread only. */
class ConnectionController : public IConnectionController
{
public:
    /** The listener (the application) is not owned. */
    ConnectionController (int applicationMode, Listener& listener);
    ~ConnectionController() override;

    void showConnectDialog() override;
    void startReconnecting (const juce::String& host) override;
    void stopReconnecting() override;

    /** The connect dialog's title for an application mode. */
    static juce::String dialogTitle (int applicationMode);
    /** The server kind of createApiConnection that a mode uses. */
    static int connectionKind (int applicationMode) { return applicationMode == 2 ? 1 : 0; }

    juce::String getPassword() const { return password; }
    juce::String getWindowName() const { return windowName; }
    bool isReconnecting() const { return agent != nullptr; }

    static constexpr int dialogWidth = 450, dialogHeight = 150;

private:
    void handleDialogAccepted (ConnectionDialogContentComponent& content);
    void handleWindowSelected (WindowSelectionDialogContentComponent& content);
    void launch (std::unique_ptr<juce::Component> content, const juce::String& title,
                 std::function<void (int result, juce::Component& content)> onClose);

    const int mode;
    Listener& listener;
    juce::String password, windowName;
    std::unique_ptr<ReconnectionAgent> agent;
    juce::Array<juce::Component::SafePointer<juce::Component>> openDialogs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ConnectionController)
    JUCE_DECLARE_NON_COPYABLE (ConnectionController)
};
