#pragma once

/** Base of a frequency band of a banded spectrum. */
class CBand
{
public:
    virtual ~CBand() = default;
};
