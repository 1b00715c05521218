/*
 * Keeps the key/value texts of a change notification in a small list in order of first setting,
 * searched from the front without regard to letter case.
 */
#include "app/CChangeMsg.h"

void CChangeMsg::setValue (const juce::String& key, const juce::String& value)
{
    for (auto& property : properties)
    {
        if (property.first.equalsIgnoreCase (key))
        {
            // The entry keeps its place and the spelling of its first key.
            property.second = value;
            return;
        }
    }
    properties.emplace_back (key, value);
}

juce::String CChangeMsg::getValue (const juce::String& key) const
{
    for (const auto& property : properties)
        if (property.first.equalsIgnoreCase (key))
            return property.second;
    return {};
}

// Tells a key set to an empty text from one that is absent, which getValue cannot.
bool CChangeMsg::hasKey (const juce::String& key) const
{
    for (const auto& property : properties)
        if (property.first.equalsIgnoreCase (key))
            return true;
    return false;
}
