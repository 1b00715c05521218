#pragma once

#include "commands/ICommand.h"

/** Sets the horizontal range of the active plot of the active graph to a zoom preset (the
    frequency, absolute-time or relative-time table by the plot's axis), or resets its zoom. */
class CCommandZoom : public ICommand
{
public:
    void reset();
    /** True when a preset was applied; false for a reset, a missing plot or preset. */
    bool execute() override;

    /** The preset table a plot kind uses (ZoomPreset::Type). */
    static int presetTypeForPlotKind (int plotKind);

    int presetIndex = 0;
    bool resetZoom = false;
};
