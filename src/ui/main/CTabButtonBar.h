#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The tab bar of a main window: one tab per measurement group (tab) of the window. It
    decides nothing itself: selecting, renaming in place and right-clicking a tab are reported
    to its listener (the main window component), which may refuse a rename. Message thread. */
class CTabButtonBar : public juce::TabbedButtonBar,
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
        virtual bool canAcceptTab (CTabButtonBar&, const juce::String& /*name*/) { return true; }
        virtual void tabDroppedFromOtherBar (CTabButtonBar&, const juce::String& /*name*/, int /*index*/) {}
    };

    CTabButtonBar();
    ~CTabButtonBar() override;

    /** Not owned. */
    void setListener (Listener* newListener) noexcept { listener = newListener; }

    /** Opens the in-place editor over that tab with its name selected; ignored for an index
        beyond the last tab. */
    void beginRename (int index);
    /** The index of the tab being renamed; -1 when none is. */
    int getRenameIndex() const noexcept { return renameIndex; }
    juce::TextEditor& getRenameEditor() noexcept { return renameEditor; }

    /** Makes the first tab of that name the current one, reporting the change. */
    void selectTabByName (const juce::String& name);

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void popupMenuClickOnTab (int tabIndex, const juce::String& tabName) override;
    void lookAndFeelChanged() override;

private:
    /** Takes the keyboard focus and selects its whole text once it is on screen. */
    class HighlightingTextEditor : public juce::TextEditor, public juce::AsyncUpdater
    {
    public:
        void handleAsyncUpdate() override
        {
            grabKeyboardFocus();
            selectAll();
        }
    };

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { endRename(); }
    void textEditorFocusLost (juce::TextEditor&) override { endRename(); }
    void endRename();

    HighlightingTextEditor renameEditor;
    int renameIndex = -1;
    juce::String nameBeforeRename;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CTabButtonBar)
};
