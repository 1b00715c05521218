#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A component named "ComponentEx" that can find the document window it sits in: the base of
    dialog contents and option pages that adjust their window or look their controls up by
    name. */
class ComponentEx : public juce::Component
{
public:
    ComponentEx() : juce::Component ("ComponentEx") {}

    /** The nearest enclosing document window, or null. */
    juce::DocumentWindow* findParentDocumentWindow() const
    {
        return findParentComponentOfClass<juce::DocumentWindow>();
    }
};
