/*
 * Paints a panel of three rows, a Calc button, the FFT choice and the overlap, into one texture
 * and turns clicks on them into action codes. renderTexture() also stores the rows' hit
 * rectangles, which clicked() tests, so clicks follow the layout painted last. Calc notifies at
 * once; the FFT row opens a menu that answers in menuItemChosen(), and the overlap row opens a
 * text editor that answers on Return. A changed value is stored under widgetLock with rebuildMark
 * set, and then notifyAction() tells the listeners.
 */
#include "graph/CWidgetIRSpectrograph.h"

#include "graph/CWidgetMenuSelector.h"
#include "graph/GraphColours.h"

CWidgetIRSpectrograph::CWidgetIRSpectrograph()
    : IWidget ("SpectrographWidget", "IRSpectrograph1")
{
    setSize (100.0f, 60.0f);
    setPositionedByValue (false, false);
    setLayoutFlags (12);
    inverse = true;
    refreshColours();
}

CWidgetIRSpectrograph::~CWidgetIRSpectrograph()
{
    // This call closes all open popup menus of the application, so it is made only while this
    // widget's own menu is up.
    if (menuShowing)
        juce::PopupMenu::dismissAllActiveMenus();
    // Unregistered before the editor is destroyed, so its last callbacks can't reach a widget that
    // is being torn down.
    if (editor != nullptr)
        editor->removeListener (this);
    editor.reset();
}

void CWidgetIRSpectrograph::setFftItems (const juce::StringArray& items, int selectedIndex)
{
    if (items.isEmpty())
        return;
    const juce::ScopedLock sl (widgetLock);
    fftItems = items;
    // An index out of range gives an empty string here, and with an empty fftText renderTexture()
    // paints no panel.
    fftText = items[selectedIndex];
    rebuildMark = true;
}

void CWidgetIRSpectrograph::setOverlap (float fraction)
{
    const juce::ScopedLock sl (widgetLock);
    // The upper limit matches the two digits the editor accepts: a fraction of 1.0 is stored as
    // 0.99. Listeners are not told.
    overlap = juce::jlimit (0.0f, 0.99f, fraction);
    rebuildMark = true;
}

float CWidgetIRSpectrograph::getOverlap() const { const juce::ScopedLock sl (widgetLock); return overlap; }
juce::String CWidgetIRSpectrograph::getFftText() const { const juce::ScopedLock sl (widgetLock); return fftText; }
int CWidgetIRSpectrograph::getActionCode() const { const juce::ScopedLock sl (widgetLock); return actionCode; }

juce::String CWidgetIRSpectrograph::overlapText() const
{
    // "%%": a lone "%" at the end prints nothing with the C library's formatter.
    return juce::String::formatted ("Overlap: %.0f %%", (double) overlap * 100.0);
}

juce::StringArray CWidgetIRSpectrograph::getFftItems() const
{
    const juce::ScopedLock sl (widgetLock);
    return fftItems;
}

juce::StringArray CWidgetIRSpectrograph::getPanelTexts() const
{
    const juce::ScopedLock sl (widgetLock);
    return { "Calc", "FFT: " + fftText, overlapText() };
}

juce::Rectangle<int> CWidgetIRSpectrograph::getHitRectangle (int action) const
{
    const juce::ScopedLock sl (widgetLock);
    // An action other than calc or FFT gets the overlap row.
    return action == calcAction ? calcHit : action == fftAction ? fftHit : overlapHit;
}

void CWidgetIRSpectrograph::draw (bool highlighted, float w, float h, float x, float y, float z, bool centreX, bool centreY)
{
    // Set again before each draw, so flags changed elsewhere don't move the panel.
    setLayoutFlags (12);
    IWidget::draw (highlighted, w, h, x, y, z, centreX, centreY);
}

// The action code is valid only while the listeners are being called; afterwards it is noAction
// again, so a listener has to read getActionCode() inside its callback. The lock is not held
// during that call.
void CWidgetIRSpectrograph::notifyAction (int action)
{
    {
        const juce::ScopedLock sl (widgetLock);
        actionCode = action;
    }
    notifyListeners();
    const juce::ScopedLock sl (widgetLock);
    actionCode = noAction;
}

void CWidgetIRSpectrograph::clicked (int x, int y, bool flag)
{
    int hit = noAction;
    juce::StringArray items;
    {
        const juce::ScopedLock sl (widgetLock);
        pressed = flag;
        if (calcHit.contains (x, y))
            hit = calcAction;
        else if (fftHit.contains (x, y))
            hit = fftAction;
        else if (overlapHit.contains (x, y))
            hit = overlapAction;
        if (hit == fftAction)
        {
            // One menu at a time: the flag is set here under the lock and cleared in
            // menuItemChosen(). The items are copied so that the menu can be shown after the lock
            // is released.
            if (menuShowing || fftItems.isEmpty())
                return;
            menuShowing = true;
            items = fftItems;
        }
    }
    if (hit == calcAction)
        notifyAction (calcAction);
    else if (hit == fftAction)
        CWidgetMenuSelector::showMenu (items, *this);
    else if (hit == overlapAction)
        openEditor();
}

void CWidgetIRSpectrograph::hovered (int, int, bool flag)
{
    const juce::ScopedLock sl (widgetLock);
    hover = flag;
}

void CWidgetIRSpectrograph::refreshColours()
{
    setColour (lookAndFeelColour (CWidgetMenuSelector::textColourId));
    const juce::ScopedLock sl (widgetLock);
    rebuildMark = true;
}

void CWidgetIRSpectrograph::menuItemChosen (const juce::PopupMenu&, int itemId)
{
    {
        const juce::ScopedLock sl (widgetLock);
        // Cleared before the checks, so that a dismissed menu (result 0) can be opened again. Item
        // ids start at 1, so id 3 is fftItems[2]. The upper check matters because the list may
        // have been replaced while the menu was open.
        menuShowing = false;
        if (itemId <= 0 || itemId > fftItems.size())
            return;
        chosenText = fftItems[itemId - 1];
        // Choosing the current item again changes nothing, so the listeners are not told.
        if (chosenText == fftText)
        {
            chosenText.clear();
            return;
        }
        fftText = chosenText;
        rebuildMark = true;
    }
    notifyAction (fftAction);
    const juce::ScopedLock sl (widgetLock);
    // chosenText keeps the choice only until the listeners have been called.
    chosenText.clear();
}

//==============================================================================
void CWidgetIRSpectrograph::openEditor()
{
    // Message thread.
    if (editor != nullptr)
        return;
    editor = std::make_unique<juce::TextEditor>();
    // Shown as a whole percentage, so an overlap of 0.5 appears as 50; false keeps setText() from
    // sending a change message.
    editor->setText (juce::String ((int) (getOverlap() * 100.0f)), false);
    editor->addListener (this);
    editor->setInputRestrictions (2, "0123456789");
    editor->setAlwaysOnTop (true);
    const auto mouse = juce::Desktop::getMousePosition();
    editor->setBounds (mouse.x, mouse.y, 50, 20);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary | editor->getLookAndFeel().getMenuWindowFlags());
    editor->setVisible (true);
    editor->grabKeyboardFocus();
}

void CWidgetIRSpectrograph::closeEditor()
{
    if (editor == nullptr)
        return;
    // Unregistered first, because hiding the editor can take its focus away and would call
    // closeEditor() again.
    editor->removeListener (this);
    editor->setVisible (false);
    // The editor is inside its own key or focus callback: delete it after that returns.
    std::shared_ptr<juce::TextEditor> closing (editor.release());
    juce::MessageManager::callAsync ([closing] {});
}

void CWidgetIRSpectrograph::textEditorReturnKeyPressed (juce::TextEditor& source)
{
    // The text is taken before the editor closes. An empty field counts as 0 and sets the overlap
    // to 0.
    const auto text = source.getText().trim();
    closeEditor();
    const int number = text.getIntValue();
    if (number < 0 || number >= 100)
    {
        juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();
        return;
    }
    const float newOverlap = (float) number / 100.0f;
    {
        const juce::ScopedLock sl (widgetLock);
        // An unchanged value ends here, without a repaint or a notification.
        if (newOverlap == overlap)
            return;
        overlap = newOverlap;
        rebuildMark = true;
    }
    notifyAction (overlapAction);
}

void CWidgetIRSpectrograph::textEditorEscapeKeyPressed (juce::TextEditor&) { closeEditor(); }
void CWidgetIRSpectrograph::textEditorFocusLost (juce::TextEditor&) { closeEditor(); }

//==============================================================================
void CWidgetIRSpectrograph::renderTexture()
{
    // Render thread, context current.
    const juce::ScopedLock sl (widgetLock);
    if (isTexture (texture) || fftText.isEmpty())
        return;
    const float s = getDisplayScale();
    const float W = getWidth() * s;
    // At scale 1 the margin m is 5 and the row height r is 15, so the rows start at y 5, 25 and 43
    // and don't overlap; a click at y 30 is on the FFT row. The rectangles are in scaled texture
    // pixels.
    const int m = (int) (5.0f * s), r = (int) (15.0f * s);
    const auto font = CWidgetMenuSelector::textFont (s);
    calcHit = { m, m, (int) W, r };
    fftHit = { 0, r + 2 * m, (int) W, r };
    const int overlapY = (int) ((float) (3 * m + 2 * r) - 2.0f * s);
    overlapHit = { 0, overlapY, (int) W, r };
    texture = makeTexture ([&] (juce::Graphics& g)
    {
        g.setColour (textColour());
        g.setFont (font);
        const juce::Rectangle<float> button ((float) m, (float) m, (float) (int) (W - (float) m - 10.0f * s), (float) r);
        g.drawRoundedRectangle (button, 3.0f * s, s);
        g.drawText ("Calc", button, juce::Justification::centred, false);
        // The box stops 25 units before the right edge to leave room for the arrow: at width 100
        // and scale 1 the text ends at 75 and the arrow is placed at 80.
        const juce::Rectangle<float> fftBox (0.0f, (float) (r + 2 * m), (float) (int) (W - 25.0f * s), font.getHeight());
        g.drawText ("FFT: " + fftText, fftBox, juce::Justification::right, false);
        CWidgetMenuSelector::paintMenuArrow (g, fftBox.getRight() + 5.0f * s, s, fftBox.getY() - 5.0f * s);
        // Narrowed a little rather than cut when the row is longer than its box ("Overlap: 50 %").
        g.drawFittedText (overlapText(), juce::Rectangle<float> (0.0f, (float) overlapY, W - 10.0f * s, font.getHeight()).toNearestInt(),
                          juce::Justification::right, 1, 0.7f);
    });
}
