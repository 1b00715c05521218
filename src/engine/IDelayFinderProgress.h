#pragma once

/** Told by the delay finder after each frame, on the finder's (worker) thread. */
class IDelayFinderProgress
{
public:
    virtual ~IDelayFinderProgress() = default;

    /** frame (1-based) of total is done; false cancels the search. */
    virtual bool frameDone (int frame, int total) = 0;
};
