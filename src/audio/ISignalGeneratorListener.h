#pragma once

#include "audio/SignalGeneratorEngine.h"

/** Told about every change of the signal generator: turned on or off, a new level, a new
    binding or kind. Called on the message thread, after the change, with a copy of the output
    as it was then; the generator pointer stays valid during the call. */
class ISignalGeneratorListener
{
public:
    virtual ~ISignalGeneratorListener() = default;

    virtual void signalGeneratorChanged (bool isOn, const SignalGeneratorEngine::Output& output,
                                         ISignalGenerator* generator) = 0;
};
