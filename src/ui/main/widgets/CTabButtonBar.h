#pragma once

#include "ui/widgets/HighlightingTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The tab bar of a main window: one tab per measurement group (tab) of the window. Besides
    selecting tabs the user drags a tab to another place, or onto the tab bar of another main
    window, renames a tab in place and right-clicks it for the tab menu. It decides nothing
    itself: every change is reported to its listener (the main window component), which may
    refuse a rename or a tab from another window. Message thread. */
class CTabButtonBar : public juce::TabbedButtonBar,
                      public juce::DragAndDropContainer,
                      public juce::DragAndDropTarget,
                      private juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tabSelected (CTabButtonBar& bar, int index) = 0;
        virtual void tabMoved (CTabButtonBar&, int /*fromIndex*/, int /*toIndex*/) {}
        /** False keeps the rename editor open with the typed text. */
        virtual bool tabRenameRequested (CTabButtonBar&, int /*index*/, const juce::String& /*oldName*/,
                                         const juce::String& /*newName*/) { return true; }
        virtual void tabRenamed (CTabButtonBar&, int /*index*/, const juce::String& /*oldName*/,
                                 const juce::String& /*newName*/) {}
        virtual void tabReceivedRightClick (CTabButtonBar&, int /*index*/, const juce::String& /*name*/) {}
        /** Asked before a tab of another window's bar is taken. */
        virtual bool canAcceptTab (CTabButtonBar&, const juce::String& /*name*/) { return true; }
        virtual void tabDroppedFromOtherBar (CTabButtonBar&, const juce::String& /*name*/, int /*index*/) {}
    };

    /** A tab that can be dragged within its bar and onto another main window's bar. */
    class DraggableTabBarButton : public juce::TabBarButton
    {
    public:
        DraggableTabBarButton (const juce::String& name, juce::TabbedButtonBar& owner, bool locked);

        bool isLocked() const noexcept { return locked; }
        void setLocked (bool shouldBeLocked) noexcept { locked = shouldBeLocked; }
        /** Whether it was the current tab when its drag began; reading it clears it. */
        bool takeWasCurrent() noexcept { return std::exchange (wasCurrent, false); }

        void mouseDrag (const juce::MouseEvent& event) override;

    private:
        bool wasCurrent = false;
        bool locked;
    };

    /** Where a tab dropped at x lands, from the tabs' horizontal spans in bar order (x and
        width) and the bar's width: over the left half of another tab, before it; over its
        right half, after it; right of the last tab up to the bar's end, last (a tab of this
        bar, which leaves its place first) or after the last (a tab from elsewhere). from is
        the dragged tab's index, -1 for a tab of another bar; 0 without tabs, -1 for no place. */
    static int findDropIndex (const std::vector<juce::Range<int>>& tabSpans, int barWidth, int x, int from);

    CTabButtonBar();
    ~CTabButtonBar() override;

    /** Not owned. */
    void setListener (Listener* newListener) noexcept { listener = newListener; }

    /** While locked, this bar's tabs cannot be dropped onto another bar. */
    void setTabsLocked (bool locked);
    bool areTabsLocked() const noexcept { return tabsLocked; }

    /** Opens the in-place editor over that tab with its name selected; ignored for an index
        beyond the last tab. */
    void beginRename (int index);
    /** The index of the tab being renamed; -1 when none is. */
    int getRenameIndex() const noexcept { return renameIndex; }
    juce::TextEditor& getRenameEditor() noexcept { return renameEditor; }

    /** Makes the first tab of that name the current one, reporting the change. */
    void selectTabByName (const juce::String& name);

    // juce::TabbedButtonBar
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void popupMenuClickOnTab (int tabIndex, const juce::String& tabName) override;
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;
    void lookAndFeelChanged() override;

    // juce::DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { endRename(); }
    void textEditorFocusLost (juce::TextEditor&) override { endRename(); }
    void endRename();
    /** Tells the listener the current tab again (after a drag that hid the change). */
    void reportCurrentTab();

    HighlightingTextEditor renameEditor;
    int renameIndex = -1;
    juce::String nameBeforeRename;
    Listener* listener = nullptr;
    bool tabsLocked = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CTabButtonBar)
    JUCE_DECLARE_NON_COPYABLE (CTabButtonBar)
};
