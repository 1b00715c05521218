#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class ITrace;

/** A panel of the trace library as the remote API reaches it without the window library:
    every panel is listed in TraceLibraryPanels while it exists. Message thread only. */
class ITraceLibraryPanel
{
public:
    virtual ~ITraceLibraryPanel() = default;

    /** 1 for the spectrum library (".srf"), 2 for the transfer-function library (".trf"). */
    virtual int getMode() const = 0;
    /** The folder new captures go into. */
    virtual juce::String GetSessionFolder() = 0;
    /** The trace of that id (the active trace when empty) captured, named, written into the
        session folder and shown; null, with nothing kept, when that failed. */
    virtual std::shared_ptr<ITrace> CaptureNamed (const juce::String& name, const juce::String& traceId) = 0;
    /** A stored trace's name or file changed elsewhere: the panel's view is told and its list
        read again. */
    virtual void showTraceChanged (std::shared_ptr<ITrace> trace) = 0;
};

/** The trace library's panels that exist now, in the order they were made. Message thread only. */
class TraceLibraryPanels
{
public:
    static void add (ITraceLibraryPanel* panel);
    static void remove (ITraceLibraryPanel* panel);
    static const juce::Array<ITraceLibraryPanel*>& getAll();
};
