#pragma once

#include "commands/ICommand.h"

/** "Quick Compare": the front transfer function of the active graph taken as an inverted
    weighting curve laid over every transfer function, and switching that comparison on and
    off. Acts only while the active plot of the active graph shows a transfer function. */
class CCommandQuickCompare : public ICommand
{
public:
    void reset();
    /** The data manager's answer; false when a condition fails or no flag is set. */
    bool execute() override;

    bool capture = false;
    bool toggle = false;
    bool set = false;
    bool show = false;
};
