#include "ui/widgets/InputPrompt.h"

#include "app/SafeFiles.h"
#include "ui/widgets/BubbleMessage.h"
#include "ui/widgets/FileNameFilter.h"

namespace
{
/** The name's length limit after another filter (the editor takes one filter only). */
class LimitedNameFilter : public juce::TextEditor::InputFilter
{
public:
    explicit LimitedNameFilter (std::unique_ptr<juce::TextEditor::InputFilter> characterFilter)
        : characters (std::move (characterFilter)) {}

    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override
    {
        return length.filterNewText (editor, characters->filterNewText (editor, newInput));
    }

private:
    std::unique_ptr<juce::TextEditor::InputFilter> characters;
    juce::TextEditor::LengthAndCharacterRestriction length { InputPrompt::maxNameLength, {} };
};
}

InputPrompt::NameValidator::NameValidator (juce::StringArray names) : refusedNames (std::move (names)) {}

bool InputPrompt::NameValidator::validate (InputPrompt& prompt, const juce::String& text)
{
    if (! refusedNames.contains (text, true))
        return true;
    showError (prompt, text);
    return false;
}

bool InputPrompt::FileNameValidator::isUsableFileName (const juce::String& name)
{
    // "..." and " . " resolve to the folder itself or its parent on some systems and read as
    // nothing to a user: a name needs one character that is neither a dot nor a blank.
    return vantor::SafeFiles::isPlainFileName (name) && name.trim().removeCharacters (". ").isNotEmpty();
}

bool InputPrompt::FileNameValidator::validate (InputPrompt& prompt, const juce::String& text)
{
    if (! isUsableFileName (text))
    {
        showUnusableName (prompt, text);
        return false;
    }
    return NameValidator::validate (prompt, text);
}

void InputPrompt::FileNameValidator::showUnusableName (InputPrompt& prompt, const juce::String&)
{
    showBubbleMessage (prompt.getEditor(), "This name cannot be used for a file.  Please pick another name.", bubbleMilliseconds);
}

//==============================================================================
InputPrompt::InputPrompt (juce::Component* ownerComponent, const juce::String& title)
    : juce::DialogWindow ("Input Prompt",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true),
      owner (ownerComponent)
{
    setName (title);
    // When the window gains the native focus (from the window manager, or after the focus
    // timer already gave it to the editor) the framework hands it to the window itself; a
    // window that does not take it passes it on to its first control, the editor, so typing
    // always lands there.
    setWantsKeyboardFocus (false);

    label.setJustificationType (juce::Justification::centredRight);
    label.setBounds (10, 10, 60, 20);
    editor.setFont (juce::Font (14.0f));
    editor.setMultiLine (false);
    editor.setInputRestrictions (maxNameLength);
    editor.setWantsKeyboardFocus (true);
    editor.addListener (this);
    editor.setBounds (75, 10, 200, 20);
    okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    okButton.setBounds (77, 45, 60, 19);
    cancelButton.setBounds (147, 45, 60, 19);
    okButton.addListener (this);
    cancelButton.addListener (this);

    for (auto* control : std::initializer_list<juce::Component*> { &label, &editor, &okButton, &cancelButton })
        content.addAndMakeVisible (control);
    content.setSize (285, 74);
    setContentNonOwned (&content, true);
}

InputPrompt::~InputPrompt()
{
    editor.removeListener (this);
    clearContentComponent();
}

void InputPrompt::setText (const juce::String& text)
{
    editor.setText (text, true);
}

void InputPrompt::setLabelText (const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
}

juce::String InputPrompt::getText() const
{
    return editor.getText().trim();
}

void InputPrompt::setValidator (std::unique_ptr<Validator> newValidator)
{
    validator = std::move (newValidator);
}

void InputPrompt::setFileNameFilter()
{
    editor.setInputFilter (new LimitedNameFilter (std::make_unique<FileNameFilter>()), true);
}

void InputPrompt::runModally (std::function<void (int)> onClose)
{
    centreAroundComponent (owner, getWidth(), getHeight());
    setVisible (true);
    enterModalState (true, juce::ModalCallbackFunction::create (std::move (onClose)), true);
}

void InputPrompt::accept()
{
    const auto text = getText();
    if (text.isEmpty())
        return exitModalState (0);

    if (validator != nullptr && ! validator->validate (*this, text))
        return editor.grabKeyboardFocus();

    if (listener != nullptr)
        listener->promptFinished (*this);
    exitModalState (1);
}

void InputPrompt::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        accept();
    else
        exitModalState (0);
}

void InputPrompt::textEditorReturnKeyPressed (juce::TextEditor&) { accept(); }
void InputPrompt::textEditorEscapeKeyPressed (juce::TextEditor&) { exitModalState (0); }
void InputPrompt::closeButtonPressed()                           { exitModalState (0); }

void InputPrompt::visibilityChanged()
{
    juce::DialogWindow::visibilityChanged();
    if (isVisible())
        startTimer (50);
}

void InputPrompt::timerCallback()
{
    // The window may show before it can take the focus: ask again until the editor has it.
    editor.grabKeyboardFocus();
    if (editor.hasKeyboardFocus (false))
        stopTimer();
}
