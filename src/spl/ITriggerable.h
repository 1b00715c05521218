#pragma once

/** Something whose event is armed on one thread and delivered on another: trigger() arms it
    (and wakes the deliverer) on the thread that files the levels; dispatch() delivers an armed
    event on the level monitor's thread. */
class ITriggerable
{
public:
    virtual ~ITriggerable() = default;
    virtual void trigger() = 0;
    virtual void dispatch() = 0;
};
