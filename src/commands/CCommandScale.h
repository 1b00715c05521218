#pragma once

#include "commands/ICommand.h"

/** Sets the spectrum banding of every spectrum: types 3 to 8 are 1/1, 1/3, 1/6, 1/12, 1/24
    and 1/48 octave, any other type none. */
class CCommandScale : public ICommand
{
public:
    void reset();
    /** True. */
    bool execute() override;

    int bandingType = 0;
};
