#pragma once

#include "app/IDataModel.h"

/** The signal generator as the generator controls of a window see it: on or off, the kind's
    name, the output level in dB, and the compact size of the generator block. The local model
    drives this program's generator; a remote one another instance's.

    Properties: outputOnProperty (get only, bool), switchOutputProperty (set only, bool: true
    turns on when off, false turns off when on), nameProperty (get only, text), levelProperty
    (dB, a number), compactProperty (bool, "compactComponentSize"). An id that is not an integer, or a void or mistyped value,
    answers invalidRequest; a property that cannot be read or written that way noSuchProperty.

    Listeners are told of every change of the generator; the notification may come from any
    thread, so a component repaints from it only after posting to the message thread. */
class ISignalGeneratorModel : public IDataModel
{
public:
    enum PropertyId
    {
        outputOnProperty = 0,
        switchOutputProperty = 1,
        nameProperty = 2,
        levelProperty = 3,
        compactProperty = 4
    };

    /** The answer to a malformed request (an id that is not an integer, a wrong value type). */
    static constexpr int invalidRequest = 1;

    virtual bool isRunning() = 0;
    virtual void turnOn() = 0;
    virtual void turnOff() = 0;
    /** The current kind's name ("Pink Noise", "Pink Sweep", "Dual Sine", "Sine", "File"), or "". */
    virtual juce::String getName() = 0;
    virtual float getLevel() = 0;
    virtual void setLevel (float decibels) = 0;
    virtual bool isCompact() = 0;
    /** Tells the listeners only when the value changes. */
    virtual void setCompact (bool shouldBeCompact) = 0;

    static inline const juce::String typeName { "signalGeneratorModel" };
    static inline const juce::String compactTag { "compactComponentSize" };
};
