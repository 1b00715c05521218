/*
 * Runs the popup-menu cycle of a text selector and paints its text with an arrow. A click copies
 * the items under widgetLock and opens an asynchronous menu; the result arrives in menuItemChosen,
 * which lets acceptChoice decide and then notifies the listeners with the lock released. Changes
 * of text or colour set rebuildMark, and renderTexture paints anew only when no valid texture is
 * left. menuShowing spans the time from click to result, so a second click in between opens
 * nothing.
 */
#include "graph/CWidgetMenuSelector.h"

#include "graph/CMenuProxy.h"
#include "graph/GraphColours.h"

CWidgetMenuSelector::CWidgetMenuSelector (const juce::String& widgetName, const juce::String& owner, float width, int flags)
    : IWidget (widgetName, owner)
{
    // A selector keeps a fixed place in its plot; the owner sets the height.
    setSize (width, 25.0f);
    setLayoutFlags (flags);
    setPositionedByValue (false, false);
}

CWidgetMenuSelector::~CWidgetMenuSelector()
{
    // dismissAllActiveMenus closes the popup menus of the whole application, so it is called just
    // when this selector's own menu is open.
    if (isMenuShowing())
        juce::PopupMenu::dismissAllActiveMenus();
}

juce::Font CWidgetMenuSelector::textFont (float s)
{
    return juce::Font (15.0f * s, juce::Font::bold);
}

void CWidgetMenuSelector::paintMenuArrow (juce::Graphics& g, float x, float s, float rowY)
{
    // Both casts drop fractions, so the top does not grow evenly with the scale: at s = 1 it is 8,
    // at s = 1.5 it is (int) (4.5 + 7) = 11.
    const float top = rowY + (float) (int) (3.0f * s + (float) (int) (5.0f * s));
    const float size = 10.0f * s;
    juce::Path arrow;
    arrow.addTriangle (x, top, x + size, top, x + size / 2.0f, top + size);
    g.fillPath (arrow);
}

void CWidgetMenuSelector::showMenu (const juce::StringArray& menuItems, IMenuDelegate& delegate)
{
    // The menu takes the default look-and-feel.
    juce::PopupMenu menu;
    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice.
    for (int i = 0; i < menuItems.size(); ++i)
        menu.addItem (i + 1, menuItems[i], true, false);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), new CMenuProxy (menu, &delegate));
}

void CWidgetMenuSelector::clicked (int, int, bool flag)
{
    juce::StringArray toShow;
    {
        const juce::ScopedLock sl (widgetLock);
        pressed = flag;
        if (menuShowing || items.isEmpty())
            return;
        menuShowing = true;
        toShow = items;
    }
    showMenu (toShow, *this);
}

void CWidgetMenuSelector::hovered (int, int, bool flag)
{
    const juce::ScopedLock sl (widgetLock);
    hover = flag;
}

void CWidgetMenuSelector::refreshColours()
{
    setColour (lookAndFeelColour (textColourId));
    markChanged (refreshOnlyWithTexture);
}

void CWidgetMenuSelector::markChanged (bool onlyWithTexture)
{
    const juce::ScopedLock sl (widgetLock);
    if (! onlyWithTexture || texture != 0)
        rebuildMark = true;
}

void CWidgetMenuSelector::menuItemChosen (const juce::PopupMenu&, int itemId)
{
    bool notify = false;
    {
        const juce::ScopedLock sl (widgetLock);
        menuShowing = false;
        // A dismissed menu ends here with menuShowing already cleared, so the next click works;
        // the upper bound covers a list that got shorter while the menu was open.
        if (itemId <= 0 || itemId > items.size())
            return;
        chosenText = items[itemId - 1];
        if (chosenText != currentText)
            notify = acceptChoice (chosenText);
    }
    // The texts are updated under the lock, the listeners told after it (they may read the
    // chosen text).
    if (notify)
        notifyListeners();
    // Cleared after the listeners have run; clearing earlier would hand them an empty
    // getChosenText().
    const juce::ScopedLock sl (widgetLock);
    chosenText.clear();
}

bool CWidgetMenuSelector::acceptChoice (const juce::String& chosen)
{
    currentText = chosen;
    rebuildMark = true;
    return true;
}

juce::String CWidgetMenuSelector::getCurrentText() const { const juce::ScopedLock sl (widgetLock); return currentText; }
juce::String CWidgetMenuSelector::getChosenText() const { const juce::ScopedLock sl (widgetLock); return chosenText; }
juce::StringArray CWidgetMenuSelector::getItems() const { const juce::ScopedLock sl (widgetLock); return items; }
bool CWidgetMenuSelector::isMenuShowing() const { const juce::ScopedLock sl (widgetLock); return menuShowing; }
bool CWidgetMenuSelector::isPressed() const { const juce::ScopedLock sl (widgetLock); return pressed; }
bool CWidgetMenuSelector::isHovered() const { const juce::ScopedLock sl (widgetLock); return hover; }

void CWidgetMenuSelector::paintTextWithArrow (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                                              juce::Justification justification, float s)
{
    g.setColour (textColour());
    g.setFont (textFont (s));
    g.drawText (text, box, justification, false);
    paintMenuArrow (g, box.getRight() + 5.0f * s, s);
}

void CWidgetMenuSelector::renderTexture()
{
    // Render thread, context current.
    const juce::ScopedLock sl (widgetLock);
    if (isTexture (texture))
        return;
    const float s = paintsScaled() ? getDisplayScale() : 1.0f;
    texture = makeTexture ([this, s] (juce::Graphics& g)
    {
        // With an empty text the texture is still made, but left unpainted.
        if (currentText.isNotEmpty())
            paintContent (g, s);
    }, paintsScaled());
}
