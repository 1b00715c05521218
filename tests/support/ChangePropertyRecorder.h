#pragma once

#include "app/ChangeMessageHub.h"

namespace vantor::test
{
/** Keeps every change message as the text of its keys and values, in the order they were
    added, e.g. "Graph=GraphLive;View=Live;". */
struct ChangePropertyRecorder : IChangeMessageListener
{
    ChangePropertyRecorder() { ChangeMessageHub::getInstance()->addListener (this); }
    ~ChangePropertyRecorder() override { ChangeMessageHub::getInstance()->removeListener (this); }
    void changeMessageReceived (const CChangeMsg& message) override
    {
        juce::String text;
        for (const auto& [key, value] : message.getProperties())
            text << key << "=" << value << ";";
        messages.add (text);
    }
    juce::StringArray messages;
};
}
