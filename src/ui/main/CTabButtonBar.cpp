/*
 * Runs renaming in place and passes selection and right clicks on to the listener. One editor
 * serves all tabs: beginRename lays it over a tab and remembers index and old name, Return asks
 * the listener before applying the new name, and Escape or a lost focus goes straight to
 * endRename. A renameIndex of -1 marks that no rename is running.
 */
#include "ui/main/CTabButtonBar.h"

CTabButtonBar::CTabButtonBar() : juce::TabbedButtonBar (juce::TabbedButtonBar::TabsAtTop)
{
    renameEditor.addListener (this);
}

CTabButtonBar::~CTabButtonBar()
{
    renameEditor.cancelPendingUpdate();
    renameEditor.removeListener (this);
}

void CTabButtonBar::beginRename (int index)
{
    auto* button = getTabButton (index);
    if (button == nullptr)
        return;
    renameIndex = index;
    nameBeforeRename = getTabNames()[index];
    renameEditor.setText (nameBeforeRename, false);
    renameEditor.setBounds (button->getTextArea() + button->getPosition());
    addAndMakeVisible (renameEditor);
    renameEditor.toFront (false);
    renameEditor.triggerAsyncUpdate();
}

void CTabButtonBar::selectTabByName (const juce::String& name)
{
    const auto index = getTabNames().indexOf (name);
    if (index >= 0)
        setCurrentTabIndex (index, true);
}

void CTabButtonBar::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    if (listener != nullptr)
        listener->tabSelected (*this, newCurrentTabIndex);
}

void CTabButtonBar::popupMenuClickOnTab (int tabIndex, const juce::String& tabName)
{
    if (listener != nullptr)
        listener->tabReceivedRightClick (*this, tabIndex, tabName);
}

void CTabButtonBar::lookAndFeelChanged()
{
    // The background colour is stored per tab, so a new look-and-feel has to be applied to each
    // one.
    juce::TabbedButtonBar::lookAndFeelChanged();
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, background);
}

void CTabButtonBar::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Copied first because endRename resets renameIndex to -1, while tabRenamed still needs the
    // index.
    const auto newName = renameEditor.getText();
    const auto index = renameIndex;
    const auto oldName = nameBeforeRename;
    // An unchanged name closes the editor without asking the listener.
    if (newName == oldName)
        return endRename();
    if (listener != nullptr && ! listener->tabRenameRequested (*this, index, oldName, newName))
        return;
    setTabName (index, newName);
    endRename();
    if (listener != nullptr)
        listener->tabRenamed (*this, index, oldName, newName);
}

void CTabButtonBar::endRename()
{
    if (renameIndex < 0)
        return;
    // Reset before hiding: removing the focused editor can report a lost focus, which calls this
    // method again and must return at the check above.
    renameIndex = -1;
    renameEditor.cancelPendingUpdate();
    renameEditor.setVisible (false);
    removeChildComponent (&renameEditor);
}
