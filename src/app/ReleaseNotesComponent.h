#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the updater's release-notes window (600 x 590): a headline, the release
    notes in a read-only box, and the buttons "Cancel" and "Update Now", which tell the
    listener. Message thread only. */
class ReleaseNotesComponent : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void releaseNotesCancelled() = 0;
        virtual void updateNowClicked() = 0;
    };

    explicit ReleaseNotesComponent (Listener& listenerToTell);

    void setHeadline (const juce::String& text);
    void setReleaseNotes (const juce::String& text);

    void resized() override;

private:
    juce::Label headline { {}, "A new version is available!" };
    juce::TextEditor notes;
    juce::TextButton cancelButton { "Cancel" };
    juce::TextButton updateNowButton { "Update Now" };

    JUCE_DECLARE_NON_COPYABLE (ReleaseNotesComponent)
};
