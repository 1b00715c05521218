#pragma once

#include "app/ChangeMessageHub.h"

namespace vantor::test
{
/** Keeps every change message as one text: the kind, then its keys and values in the order
    they were added, e.g. "0 Groups=GroupMoved ChangeSource=B MoveDirection=-1". */
class ChangeRecorder : public IChangeMessageListener
{
public:
    ChangeRecorder()  { ChangeMessageHub::getInstance()->addListener (this); }
    ~ChangeRecorder() override { ChangeMessageHub::getInstance()->removeListener (this); }

    void changeMessageReceived (const CChangeMsg& message) override
    {
        auto text = juce::String (message.getKind());
        for (const auto& [key, value] : message.getProperties())
            text << " " << key << "=" << value;
        messages.add (text);
    }

    /** The messages that have this key, in order. */
    juce::StringArray withKey (const juce::String& key) const
    {
        juce::StringArray found;
        for (const auto& m : messages)
            if (m.contains (" " + key + "="))
                found.add (m);
        return found;
    }

    juce::StringArray messages;
};
}
