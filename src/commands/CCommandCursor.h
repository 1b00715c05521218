#pragma once

#include "commands/ICommand.h"

/** The cursor commands of the active graph (peak, clear, step the locked cursor) and whether
    the free and the locked cursor track the data. The first set flag, in declaration order,
    decides.

    The stored keys "Global"/"FreeCursor" and "FreeLocked" hold "1" when that cursor does NOT
    track the data; without keys the free cursor tracks and the locked cursor does not. */
class CCommandCursor : public ICommand
{
public:
    void reset();
    /** True for the tracking changes, false for the cursor moves and for no flag. */
    bool execute() override;

    bool toPeak = false;
    bool clearCursor = false;
    bool moveLeft = false;
    bool moveRight = false;
    bool toggleFreeTracking = false;
    bool toggleLockedTracking = false;
    bool setFreeTracking = false;
    bool setLockedTracking = false;
    bool tracks = false;
};
