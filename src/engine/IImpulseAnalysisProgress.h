#pragma once

/** What the impulse analysis tells its owner (the impulse view) during a capture. Every
    operation is called on the analysis's capture thread: post to the message thread. */
class IImpulseAnalysisProgress
{
public:
    virtual ~IImpulseAnalysisProgress() = default;

    /** Before the samples are collected; false aborts the capture. */
    virtual bool captureStarting() = 0;
    /** Asked every millisecond while waiting for samples; false cancels. */
    virtual bool keepWaiting() = 0;
    /** After average index (1-based) of count; false cancels the pass. */
    virtual bool averageDone (int index, int count) = 0;
    /** At the end of a pass; true asks for another pass (continuous capture). */
    virtual bool captureFinished (bool success, bool cancelled) = 0;
};
