#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** An alert of one call site (a panel's start errors, a dialog's write errors): shown as a
    non-blocking box through the localiser, but the same text again within 1000 ms of the last
    one this alert showed is dropped, whatever other alerts did meanwhile. The clock can be
    replaced for tests. Message thread. */
class CThrottledAlert
{
public:
    /** Milliseconds since the epoch. */
    using Clock = std::function<juce::int64()>;

    explicit CThrottledAlert (Clock clock = {});

    /** Shows the ready text (nothing for an empty one); true when it was not dropped. */
    bool show (const juce::String& text);
    /** Shows the localised text of the key, with the localiser's default. */
    bool showKey (const juce::String& key);

    static constexpr juce::int64 repeatWindowMs = 1000;

private:
    Clock clock;
    juce::String lastText;
    juce::int64 lastTime = 0;
    bool shownBefore = false;
};
