#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Receives the result of a widget's popup menu (message thread). */
class IMenuDelegate
{
public:
    virtual ~IMenuDelegate() = default;
    /** itemId 0: the menu was dismissed without a choice. */
    virtual void menuItemChosen (const juce::PopupMenu& menu, int itemId) = 0;

private:
    // The menu's result arrives later, asynchronously; CMenuProxy finds out whether its
    // delegate is still there.
    JUCE_DECLARE_WEAK_REFERENCEABLE (IMenuDelegate)
};
