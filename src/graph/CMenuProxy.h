#pragma once

#include "graph/IMenuDelegate.h"

/** Carries an asynchronous popup menu's result to the widget that showed it. The framework
    delivers the result some time after the menu closed (also after a dismissal), so the
    proxy holds the widget only weakly: once the widget is gone the result is dropped. */
class CMenuProxy : public juce::ModalComponentManager::Callback
{
public:
    CMenuProxy (const juce::PopupMenu& menu, IMenuDelegate* delegate);

    void modalStateFinished (int result) override;

private:
    juce::PopupMenu menu;
    juce::WeakReference<IMenuDelegate> delegate;
};
