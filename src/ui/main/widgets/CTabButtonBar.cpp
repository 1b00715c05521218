/*
 * Carries a dragged tab to its drop and an in-place rename to its end, telling the listener the
 * outcome. The button starts the drag with its own bar as container; the bar under the drop gets
 * that button as source, computes a target index from its tabs' spans, and either reorders itself
 * or passes the tab's name to its listener. A bar reports no selection change while its own drag
 * runs, so the drop path reports the current tab itself. A rename is open while renameIndex is not
 * negative.
 */
#include "ui/main/widgets/CTabButtonBar.h"

//==============================================================================
CTabButtonBar::DraggableTabBarButton::DraggableTabBarButton (const juce::String& name, juce::TabbedButtonBar& owner, bool isLocked)
    : juce::TabBarButton (name, owner), locked (isLocked)
{
}

void CTabButtonBar::DraggableTabBarButton::mouseDrag (const juce::MouseEvent& event)
{
    juce::TabBarButton::mouseDrag (event);
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // Drag events repeat while the mouse moves; once a drag runs they stop here, so wasCurrent
    // keeps its value from the drag's start.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    wasCurrent = isFrontTab();
    container->startDragging (getName(), this, juce::ScaledImage(), true);
}

//==============================================================================
int CTabButtonBar::findDropIndex (const std::vector<juce::Range<int>>& tabSpans, int barWidth, int x, int from)
{
    // The result counts positions after the dragged tab has left its place, so tabs behind it sit
    // one lower. With spans 0-100, 100-200 and 200-300, x = 220 gives 1 for from = 0 but 2 for
    // from = -1; x = 260 gives 2 and 3.
    const int count = (int) tabSpans.size();
    if (count == 0)
        return 0;
    for (int i = 0; i < count; ++i)
    {
        if (i == from)
            continue;
        const auto span = tabSpans[(size_t) i];
        const int middle = span.getStart() + span.getLength() / 2;
        if (x >= span.getStart() && x < middle)
            return from < 0 || from > i ? i : i - 1;
        if (x >= middle && x < span.getEnd())
            return from < 0 || from > i ? i + 1 : i;
    }
    if (x >= tabSpans.back().getStart() && x < barWidth)
        return from < 0 ? count : count - 1;
    return -1;
}

//==============================================================================
CTabButtonBar::CTabButtonBar() : juce::TabbedButtonBar (juce::TabbedButtonBar::TabsAtTop)
{
    // The framework's bar lets the mouse through between its tabs; a drop beside a tab's
    // slanted edge or past the last tab must land on the bar.
    setInterceptsMouseClicks (true, true);
    renameEditor.addListener (this);
}

CTabButtonBar::~CTabButtonBar()
{
    renameEditor.removeListener (this);
}

void CTabButtonBar::setTabsLocked (bool locked)
{
    // Kept for tabs that createTabButton makes later. Each button also carries the flag, because
    // the bar receiving a drop asks the dragged button, not its bar.
    tabsLocked = locked;
    for (int i = 0; i < getNumTabs(); ++i)
        if (auto* button = dynamic_cast<DraggableTabBarButton*> (getTabButton (i)))
            button->setLocked (locked);
}

juce::TabBarButton* CTabButtonBar::createTabButton (const juce::String& tabName, int)
{
    return new DraggableTabBarButton (tabName, *this, tabsLocked);
}

void CTabButtonBar::beginRename (int index)
{
    auto* button = getTabButton (index);
    if (button == nullptr)
        return;
    renameIndex = index;
    nameBeforeRename = getTabNames()[index];
    renameEditor.setText (nameBeforeRename, false);
    // The text area is relative to the button while the editor is a child of the bar, hence the
    // added position.
    renameEditor.setBounds (button->getTextArea() + button->getPosition());
    addAndMakeVisible (renameEditor);
    renameEditor.toFront (false);
    renameEditor.highlightAsync();
}

void CTabButtonBar::selectTabByName (const juce::String& name)
{
    const auto index = getTabNames().indexOf (name);
    if (index >= 0)
        setCurrentTabIndex (index, true);
}

void CTabButtonBar::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    // A tab dragged across the bar passes other tabs; the drop reports what it changed.
    if (listener != nullptr && ! isDragAndDropActive())
        listener->tabSelected (*this, newCurrentTabIndex);
}

void CTabButtonBar::reportCurrentTab()
{
    if (listener != nullptr)
        listener->tabSelected (*this, getCurrentTabIndex());
}

void CTabButtonBar::popupMenuClickOnTab (int tabIndex, const juce::String& tabName)
{
    if (listener != nullptr)
        listener->tabReceivedRightClick (*this, tabIndex, tabName);
}

void CTabButtonBar::lookAndFeelChanged()
{
    juce::TabbedButtonBar::lookAndFeelChanged();
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, background);
}

//==============================================================================
bool CTabButtonBar::isInterestedInDragSource (const SourceDetails& details)
{
    return dynamic_cast<DraggableTabBarButton*> (details.sourceComponent.get()) != nullptr;
}

void CTabButtonBar::itemDropped (const SourceDetails& details)
{
    auto* button = dynamic_cast<DraggableTabBarButton*> (details.sourceComponent.get());
    if (button == nullptr)
        return;
    const bool wasCurrent = button->takeWasCurrent();
    // Looked up before the listener is called: taking the tab may remove the button and close the
    // source window, in which case this weak reference turns null.
    const juce::WeakReference<CTabButtonBar> sourceBar (button->findParentComponentOfClass<CTabButtonBar>());

    int from = -1;
    std::vector<juce::Range<int>> spans;
    for (int i = 0; i < getNumTabs(); ++i)
    {
        auto* tab = getTabButton (i);
        spans.push_back ({ tab->getX(), tab->getRight() });
        if (tab == button)
            from = i;
    }
    const int target = findDropIndex (spans, getWidth(), details.localPosition.x, from);

    // Nothing moves, but a selection change held back during the drag still has to reach the
    // listener.
    if (from >= 0 && (target < 0 || target == from))
        return reportCurrentTab();

    if (from < 0)
    {
        if (button->isLocked() || target < 0 || listener == nullptr || ! listener->canAcceptTab (*this, button->getName()))
            return;
        listener->tabDroppedFromOtherBar (*this, button->getName(), target);
        // The source bar was silent during its drag, so losing its current tab is reported only
        // now.
        if (wasCurrent && sourceBar != nullptr)
            sourceBar->reportCurrentTab();
        return;
    }

    moveTab (from, target);
    if (listener != nullptr)
    {
        listener->tabMoved (*this, from, target);
        listener->tabSelected (*this, target);
    }
}

//==============================================================================
void CTabButtonBar::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Copied first: if the listener's answer takes the focus from the editor, endRename resets
    // renameIndex to -1 before the name is set.
    const auto newName = renameEditor.getText();
    const auto index = renameIndex;
    const auto oldName = nameBeforeRename;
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
    // Reset before hiding: the editor can lose the focus as it goes, which calls endRename again,
    // and that nested call must return at the check above.
    renameIndex = -1;
    renameEditor.setVisible (false);
    removeChildComponent (&renameEditor);
}
