/*
 * Keeps its own copy of the shown menu and passes it on with the result.
 */
#include "graph/CMenuProxy.h"

CMenuProxy::CMenuProxy (const juce::PopupMenu& shownMenu, IMenuDelegate* menuDelegate)
    : menu (shownMenu), delegate (menuDelegate)
{
}

void CMenuProxy::modalStateFinished (int result)
{
    if (auto* target = delegate.get())
        target->menuItemChosen (menu, result);
}
