#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class SourceRecord;

/** Base of an input-signal source that tells its listeners about changes of its settings.

    The listener list has a lock of its own, separate from the source's data lock: a
    notification runs under the listener lock only, so a listener may read the source while
    it is told, and removing a listener waits until a running notification has finished.
    A listener is kept once however often it is added. Copies of a source start without
    listeners. */
class CSignalSrc
{
public:
    /** Told about changes of one source; every operation is empty unless overridden. The
        channel position is the channel's place in the source's list, not its device channel. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void calibrationOffsetChanged (SourceRecord& source, int channelPosition) {}
        virtual void micNameChanged (SourceRecord& source, int channelPosition) {}
        virtual void sourceRenamed (SourceRecord& source) {}
        virtual void channelRenamed (SourceRecord& source, int channelPosition) {}
        virtual void polarityChanged (SourceRecord& source, int channelPosition) {}
    };

    virtual ~CSignalSrc() = default;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

protected:
    CSignalSrc() = default;
    CSignalSrc (const CSignalSrc&) : CSignalSrc() {}
    CSignalSrc& operator= (const CSignalSrc&) = delete;

    /** Calls the operation on every listener, in the order they were added, under the
        listener lock. The caller must not hold its data lock (see the class comment). */
    void notifyListeners (const std::function<void (Listener&)>& operation);

private:
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
};
