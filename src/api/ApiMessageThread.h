#pragma once

#include <functional>

/** Runs the job on the message thread and waits for it at most timeoutMs; true when it ran in
    that time. On the message thread itself the job runs at once. A job that did not run in
    time may still run later: it must hold copies of what it uses, never references into the
    caller. Connection threads use this for what lives on the message thread (the trace
    panels), so that a message thread busy shutting the server down cannot be waited on for
    ever. */
bool runOnMessageThread (std::function<void()> job, int timeoutMs);
