#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The modal one-line name prompt through which windows, tabs, configurations, colour
    schemes, trace files and folders are named: "Name:", an editor of at most 32 characters,
    "OK" (also Return) and "Cancel" (also Escape).

    Use: make it with new, give it a validator, user data, a listener and perhaps the file-name
    filter, then runModally: it returns at once; the callback gets 1 when a name was accepted
    (the listener was told first) and 0 when the prompt closed otherwise, and the prompt is
    deleted when it closes. The name read through getText is trimmed; an empty name closes the
    prompt as cancelled; a name the validator refuses keeps it open (the validator shows why,
    as a bubble at the editor). Message thread only. */
class InputPrompt : public juce::DialogWindow,
                    private juce::Button::Listener,
                    private juce::TextEditor::Listener,
                    private juce::Timer
{
public:
    /** Accepts or refuses an entered name. */
    class Validator
    {
    public:
        virtual ~Validator() = default;
        /** True accepts the (trimmed) text; a refusal shows its reason itself. */
        virtual bool validate (InputPrompt& prompt, const juce::String& text) = 0;
    };

    /** Refuses the names of a list, ignoring case, after showing its error. */
    class NameValidator : public Validator
    {
    public:
        explicit NameValidator (juce::StringArray refusedNames);
        bool validate (InputPrompt& prompt, const juce::String& text) override;
        /** Shows why the text is refused (as a bubble at the prompt's editor, 5000 ms). */
        virtual void showError (InputPrompt& prompt, const juce::String& text) = 0;

    protected:
        juce::StringArray refusedNames;
    };

    /** For names that become file or folder names: refuses, besides the listed names, every
        name that cannot be a plain file name inside its folder, among them names made only of
        dots or blanks (".", "..", "..."). */
    class FileNameValidator : public NameValidator
    {
    public:
        using NameValidator::NameValidator;
        bool validate (InputPrompt& prompt, const juce::String& text) override;
        /** Shows that the name cannot name a file; the default is a bubble at the editor. */
        virtual void showUnusableName (InputPrompt& prompt, const juce::String& text);

        /** True for a trimmed name that can be one plain file name. */
        static bool isUsableFileName (const juce::String& name);
    };

    /** Told when a name was accepted, before the prompt closes. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void promptFinished (InputPrompt& prompt) = 0;
    };

    static constexpr int maxNameLength = 32;
    static constexpr int bubbleMilliseconds = 5000;

    /** The owner is kept for the caller; the title is the window's. */
    InputPrompt (juce::Component* owner, const juce::String& title);
    ~InputPrompt() override;

    void setText (const juce::String& text);
    /** The label left of the editor ("Name:" unless changed). */
    void setLabelText (const juce::String& text);
    /** The editor's text without surrounding white space. */
    juce::String getText() const;

    /** The prompt owns the validator; the previous one is deleted. */
    void setValidator (std::unique_ptr<Validator> validator);
    void setListener (Listener* newListener) { listener = newListener; }
    void setUserData (const juce::var& data) { userData = data; }
    juce::var getUserData() const { return userData; }
    juce::Component* getOwner() const noexcept { return owner; }
    /** Keeps characters that cannot be in a file name out of the editor. */
    void setFileNameFilter();

    /** Centres the prompt over its owner (or the screen) and makes it modal; returns at once.
        The callback gets the result; the prompt deletes itself when it closes. */
    void runModally (std::function<void (int result)> onClose);

    juce::TextEditor& getEditor() { return editor; }
    juce::Button& getOkButton() { return okButton; }
    juce::Button& getCancelButton() { return cancelButton; }

    void closeButtonPressed() override;

private:
    void accept();
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void visibilityChanged() override;
    void timerCallback() override;

    juce::Component* const owner;
    juce::Component content;
    juce::Label label { "Label", "Name:" };
    juce::TextEditor editor { "EditName" };
    juce::TextButton okButton { "OK" };
    juce::TextButton cancelButton { "Cancel" };
    Listener* listener = nullptr;
    juce::var userData;
    std::unique_ptr<Validator> validator;

    JUCE_DECLARE_NON_COPYABLE (InputPrompt)
};
