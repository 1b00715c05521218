#pragma once

class CSignalGeneratorPinkSweep;

/** Told when a limited pink sweep starts playing and when its last sweep has played (the
    impulse-response view uses it to time a measurement).

    Both calls come on the audio driver's thread, inside the sweep's render and under its
    lock: only set or clear a flag there. */
class IPinkSweepListener
{
public:
    virtual ~IPinkSweepListener() = default;

    /** The first render after construction or after a listener was added. */
    virtual void sweepStarted (CSignalGeneratorPinkSweep* generator) = 0;

    /** The first render in which silence begins after the sweep count was reached. */
    virtual void sweepFinished (CSignalGeneratorPinkSweep* generator) = 0;
};
