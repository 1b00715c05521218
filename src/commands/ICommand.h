#pragma once

/** An action of the application, described by the members its builder fills and run by
    execute(). A command is built on the caller's stack and run at once, or made with new
    and posted through CommandManager::post, which runs and deletes it on the message thread. */
class ICommand
{
public:
    virtual ~ICommand() = default;

    /** Applies the command; what the result means is each command's own. */
    virtual bool execute() = 0;
};
