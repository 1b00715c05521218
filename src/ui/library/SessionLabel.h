#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ITintableDrawable;
class TargetIndicator;

/** The session strip at the top of the data library: an open-folder icon and the name of the
    session folder, with a separator line below. The name can be edited (double click) to
    rename the folder, and a folder dragged from a trace tree can be dropped on it. */
class SessionLabel : public juce::Component,
                     public juce::Label::Listener,
                     public juce::DragAndDropTarget
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sessionIconDoubleClicked() = 0;
        /** The user edited the name (the label holds the new text). */
        virtual void sessionNameEdited() = 0;
        virtual void folderDropped (const juce::String& path) = 0;
    };

    static constexpr int iconRight = 22;

    SessionLabel();
    ~SessionLabel() override;

    /** With a listener the name is editable by a double click (losing the focus discards
        the edit); without one it is not. */
    void setListener (Listener* newListener);
    /** The icon (taken); the text moves right to make room for it. */
    void setIcon (std::unique_ptr<ITintableDrawable> newIcon);
    void setLineColour (juce::Colour colour) { lineColour = colour; repaint(); }

    juce::Label& getLabel() { return label; }
    juce::String getText() const { return label.getText(); }
    void setText (const juce::String& text) { label.setText (text, juce::dontSendNotification); }
    bool isShowingDropIndicator() const { return dropIndicator != nullptr; }

    /** The one folder a trace tree drags, or empty when the drag is anything else. */
    static juce::String getDroppedFolder (const SourceDetails& details);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    void labelTextChanged (juce::Label* labelThatChanged) override;
    void editorShown (juce::Label* labelShowingEditor, juce::TextEditor& editor) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

private:
    std::unique_ptr<ITintableDrawable> icon;
    juce::Label label { {}, "no session" };
    Listener* listener = nullptr;
    juce::Colour lineColour;
    std::unique_ptr<TargetIndicator> dropIndicator;

    JUCE_DECLARE_NON_COPYABLE (SessionLabel)
};
