#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace SPLHistory
{
/** The "Add Note" dialog: a note of at most 160 characters, stamped with the time the dialog
    opened. It runs modally and deletes itself when dismissed; "OK" (or Return) offers the note
    to its listener first; Escape, from the note or the window, drops it. */
class AnnotationDialogWindow : public juce::DialogWindow,
                               private juce::Button::Listener,
                               private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void noteAccepted (AnnotationDialogWindow*) {}
    };

    /** Opened now: the note's time. */
    explicit AnnotationDialogWindow (Listener* listener);
    ~AnnotationDialogWindow() override;

    /** Shows it centred on the screen, modally; it deletes itself when dismissed. */
    void launch();

    juce::String getNoteText() const { return editor.getText(); }
    juce::Time getNoteTime() const { return created; }

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

private:
    class Content;

    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;

    juce::Time created;
    juce::TextEditor editor { "note" };
    juce::TextButton ok { "OK" }, cancel { "Cancel" };
    Listener* listener = nullptr;
};
}
