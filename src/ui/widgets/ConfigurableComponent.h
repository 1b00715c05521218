#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the control-bar panels, rows, the generator block and the views: such a
    component opens no configuration dialog itself but asks its listeners (the main window)
    to open the right page, described by a set of key/value texts:
    {"optionsTab": "2"|"3"|"4"}, {"groupName": tab} or {"signalGenerator": ""}.
    Message thread only. */
class ConfigurableComponent : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void configurationRequested (ConfigurableComponent* source, const juce::StringPairArray& properties) = 0;
    };

    explicit ConfigurableComponent (const juce::String& componentName = {});

    /** Appended without a duplicate check; listeners outlive the component. */
    void addListener (Listener* listener);
    virtual void setNotificationsEnabled (bool enabled);
    bool areNotificationsEnabled() const noexcept { return notificationsEnabled; }

    /** Every listener in the order added, unless notifications are off. */
    void notifyListeners (ConfigurableComponent* source, const juce::StringPairArray& properties);

    /** The first direct child of that name; null for an empty name or none. */
    static juce::Component* findFirstChildByName (juce::Component* parent, const juce::String& name);

private:
    juce::Array<Listener*> listeners;
    bool notificationsEnabled = true;
};
