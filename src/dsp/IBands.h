#pragma once

#include "dsp/CBandOctave.h"

/** A set of bands with their banded values, as a banding hands it out. */
class IBands
{
public:
    virtual ~IBands() = default;
    virtual int size() const = 0;
    /** Null outside 0 .. size() - 1. */
    virtual const CBandOctave* getBand (int index) const = 0;
    /** The last band with the largest value; false (index -1, value 0) when there are none. */
    virtual bool findMaxValue (int& index, double& value) const = 0;
    /** The last band with the smallest value; false (index -1, value 0) when there are none. */
    virtual bool findMinValue (int& index, double& value) const = 0;
};
