/*
 * Registers itself with the change-message hub for exactly its own lifetime and stores measurement
 * values in order of arrival, so a test creates it before the action it watches and reads the
 * values afterwards.
 */
#pragma once

#include "app/ChangeMessageHub.h"

namespace vantor::test
{
/** Keeps every change message of kind 0 with its "Meas" value. */
class MeasMessages : public IChangeMessageListener
{
public:
    MeasMessages()  { ChangeMessageHub::getInstance()->addListener (this); }
    ~MeasMessages() override { ChangeMessageHub::getInstance()->removeListener (this); }

    void changeMessageReceived (const CChangeMsg& message) override
    {
        if (message.getKind() == CChangeMsg::kindMeasurement && message.hasKey ("Meas"))
            values.add (message.getValue ("Meas"));
    }

    juce::StringArray values;
};
}
