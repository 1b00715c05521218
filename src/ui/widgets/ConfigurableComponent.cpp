/*
 * Passes configuration requests straight on to the registered listeners, with one flag that mutes
 * them all without touching the list.
 */
#include "ui/widgets/ConfigurableComponent.h"

ConfigurableComponent::ConfigurableComponent (const juce::String& componentName)
    : juce::Component (componentName)
{
}

void ConfigurableComponent::addListener (Listener* listener)
{
    // Stores the bare pointer, so a listener added twice is called twice for each request.
    listeners.add (listener);
}

void ConfigurableComponent::setNotificationsEnabled (bool enabled)
{
    notificationsEnabled = enabled;
}

void ConfigurableComponent::notifyListeners (ConfigurableComponent* source, const juce::StringPairArray& properties)
{
    if (! notificationsEnabled)
        return;
    for (auto* listener : listeners)
        listener->configurationRequested (source, properties);
}

juce::Component* ConfigurableComponent::findFirstChildByName (juce::Component* parent, const juce::String& name)
{
    if (parent == nullptr || name.isEmpty())
        return nullptr;
    // Goes from the back of the z-order, so among equal names the rearmost wins, the opposite of
    // findChildByName.
    for (auto* child : parent->getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}
