#pragma once

/** A device that reports the noise floor of its input, in dB. */
class INoiseFloor
{
public:
    virtual ~INoiseFloor() = default;

    virtual float getNoiseFloor() = 0;
};
