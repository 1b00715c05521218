#pragma once

/** The updater as the application sees it: it checks the update server when asked and
    says when a downloaded installer has been started, so that the application can quit. */
class IUpdateController
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The downloaded installer was started; called on the message thread. */
        virtual void updateInstallerStarted() = 0;
    };

    /** The listener is not owned; nullptr for none. */
    virtual void setListener (Listener* newListener) = 0;
    /** Starts a check on the message thread; ignored while an updater window is open. */
    virtual void checkForUpdates() = 0;
    virtual ~IUpdateController() = default;
};
