/*
 * Maps a weighting type to a new filter with its own state.
 */
#include "dsp/IFilter.h"

#include "dsp/CFilterA.h"
#include "dsp/CFilterC.h"

std::unique_ptr<IFilter> createWeightingFilter (int type)
{
    if (type == 2)
        return std::make_unique<CFilterA>();
    if (type == 4)
        return std::make_unique<CFilterC>();
    return nullptr;
}

