#pragma once

#include "graph/IMenuDelegate.h"
#include "graph/IWidget.h"

/** What the four menu selectors (CWidgetCbo, CWidgetSelection, CWidgetSmoothing, CWidgetView)
    share: a line of text with a menu arrow, a click that opens a popup menu of the items at
    the mouse, and a choice that differs from the shown text telling the listeners at once.

    The menu is asynchronous: its result comes later through a CMenuProxy, which holds the
    selector weakly. A selector deleted while its menu shows dismisses the open menus. */
class CWidgetMenuSelector : public IWidget, public IMenuDelegate
{
public:
    /** Colour id of the selectors' text and arrow. */
    static constexpr int textColourId = 0x1200;

    CWidgetMenuSelector (const juce::String& name, const juce::String& ownerName, float width, int layoutFlags);
    ~CWidgetMenuSelector() override;

    /** Stores the flag and shows the menu (message thread). */
    void clicked (int x, int y, bool flag) override;
    void hovered (int x, int y, bool flag) override;
    void refreshColours() override;
    void renderTexture() override;
    void menuItemChosen (const juce::PopupMenu& menu, int itemId) override;

    juce::String getCurrentText() const;
    /** The menu choice while the listeners hear of it (empty otherwise). */
    juce::String getChosenText() const;
    juce::StringArray getItems() const;
    bool isMenuShowing() const;
    bool isPressed() const;
    bool isHovered() const;

    /** The bold font of the widgets' texts at scale s. */
    static juce::Font textFont (float s);
    /** The filled downward triangle that ends a selector's text, its left corner at x, on the
        line whose text box starts rowY below the selector's first. */
    static void paintMenuArrow (juce::Graphics& g, float x, float s, float rowY = 0.0f);
    /** Shows the menu of these items at the mouse with the default look-and-feel; its result
        goes to the delegate through a CMenuProxy. */
    static void showMenu (const juce::StringArray& items, IMenuDelegate& delegate);

protected:
    /** Paints the content (the current text is not empty), under the widget lock. */
    virtual void paintContent (juce::Graphics& g, float s) = 0;
    /** False for a selector painted at scale 1 whatever the display's scale. */
    virtual bool paintsScaled() const { return true; }
    /** A choice that differs from the current text (widget lock held): true to notify. This
        one shows the choice and marks the texture. */
    virtual bool acceptChoice (const juce::String& chosen);
    /** Paints the text in the box with its alignment, then the arrow 5 px right of the box. */
    void paintTextWithArrow (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                             juce::Justification justification, float s);
    /** Marks the texture for rebuilding when one exists, or always. */
    void markChanged (bool onlyWithTexture);

    juce::StringArray items;
    juce::String currentText, chosenText;
    bool menuShowing = false;
    bool pressed = false, hover = false;
    bool refreshOnlyWithTexture = false;
};
