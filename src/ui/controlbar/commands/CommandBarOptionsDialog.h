#pragma once

#include "app/AlwaysOnTopSuspender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace CommandBar
{
/** A command chooser that knows the name editor of its row. */
class PairedComboBox : public juce::ComboBox
{
public:
    PairedComboBox (const juce::String& componentName, juce::TextEditor& pairedEditor)
        : juce::ComboBox (componentName), editor (pairedEditor) {}

    juce::TextEditor& getPairedEditor() const noexcept { return editor; }

private:
    juce::TextEditor& editor;
};

/** "Command Bar Configuration": ten rows of a button name and a command to choose from the
    commands that have a default key and a target now. Choosing a command puts its
    description into the row's name. OK needs a name in every row; the rows with a command
    are then the new buttons. The close button and Escape end it as OK would, but without the
    check: after a change the rows are taken, before one nothing changes.

    The dialog ends its modal state with 1 when anything was changed, else 0. Message thread. */
class OptionsDialog : public juce::DialogWindow
{
public:
    static inline const juce::String title { "Command Bar Configuration" };
    static constexpr int width = 570, height = 370;
    static constexpr int rowCount = 10;
    static inline const juce::String emptyNameText { "Each button must have some text.  Please specify a name." };
    static constexpr int bubbleMilliseconds = 5000;

    class ContentComponent : public juce::Component,
                             private juce::Button::Listener,
                             private juce::ComboBox::Listener,
                             private juce::TextEditor::Listener
    {
    public:
        explicit ContentComponent (juce::ApplicationCommandManager& commandManager);
        ~ContentComponent() override;

        /** Fills a row without counting as a change (no notification). */
        void setRow (int row, juce::CommandID commandId, const juce::String& text);
        /** The rows whose chooser has a command, in row order: id and name (cleared first). */
        void getRows (juce::Array<juce::CommandID>& commandIds, juce::StringArray& texts) const;
        bool isModified() const noexcept { return modified; }

        PairedComboBox& getChooser (int row) { return *choosers[(size_t) row]; }
        juce::TextEditor& getNameEditor (int row) { return nameEditors[(size_t) row]; }
        juce::TextButton& getOkButton() { return okButton; }

        void resized() override;

    private:
        void fillChooserItems();
        void buttonClicked (juce::Button* button) override;
        void comboBoxChanged (juce::ComboBox* box) override;
        void textEditorTextChanged (juce::TextEditor&) override { modified = true; }

        juce::ApplicationCommandManager& commandManager;
        std::array<juce::TextEditor, rowCount> nameEditors;
        std::array<std::unique_ptr<PairedComboBox>, rowCount> choosers;
        std::array<juce::Label, rowCount> rowLabels;
        juce::Label nameHeading { "Button Name", "Name" };
        juce::Label commandHeading { "Button Command", "Command" };
        juce::TextButton okButton { "OK" };
        bool modified = false;
    };

    explicit OptionsDialog (juce::ApplicationCommandManager& commandManager);
    ~OptionsDialog() override;

    ContentComponent& getContent() noexcept { return content; }

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

private:
    ContentComponent content;
    AlwaysOnTopSuspender alwaysOnTopSuspender;
};
}
