#pragma once

/** A device that reports the lowest level it can measure, in dB; the device manager copies
    it into the device's record when it probes the device. */
class INoiseFloor
{
public:
    virtual ~INoiseFloor() = default;

    virtual float getNoiseFloor() = 0;
};
