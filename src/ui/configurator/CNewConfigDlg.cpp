/*
 * Asks for a configuration name and hands an acceptable one to a listener. accept tests the name
 * in steps, and each refusal goes through retry, which leaves the dialog open; finish is the
 * single way to success, and it reports before it closes. A clash with an existing name waits for
 * an answer that arrives later, so accept may return before anything is decided.
 */
#include "ui/configurator/CNewConfigDlg.h"

#include "app/Localiser.h"
#include "app/SafeFiles.h"
#include "ui/widgets/BubbleMessage.h"
#include "ui/widgets/FileNameFilter.h"

CNewConfigDlg::CNewConfigDlg (Listener& nameListener, int dialogMode, const juce::StringArray& reservedNames,
                              const juce::StringArray& existingNames, const juce::String& text)
    : juce::DialogWindow ("New Configuration",
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true, true),
      listener (nameListener), mode (dialogMode), reserved (reservedNames), existing (existingNames), initialText (text)
{
    setUsingNativeTitleBar (false);
}

CNewConfigDlg::~CNewConfigDlg()
{
    // Members go before the base window, so the window must release content first.
    clearContentComponent();
}

void CNewConfigDlg::buildContent()
{
    content.setSize (275, 75);

    nameLabel.setJustificationType (juce::Justification::centredRight);
    nameLabel.setBounds (10, 10, 50, 20);
    content.addAndMakeVisible (nameLabel);

    nameEditor.setBounds (65, 10, 200, 20);
    nameEditor.setMultiLine (false, false);
    nameEditor.setFont (juce::Font (14.0f));
    nameEditor.setExplicitFocusOrder (1);
    // The true hands the filter to the editor, which deletes it.
    nameEditor.setInputFilter (new FileNameFilter (32), true);
    nameEditor.addListener (this);
    content.addAndMakeVisible (nameEditor);

    okButton.setBounds (72, 45, 60, 20);
    okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    cancelButton.setBounds (142, 45, 60, 20);
    for (auto* button : { &okButton, &cancelButton })
    {
        button->setName (button->getButtonText());
        button->addListener (this);
        content.addAndMakeVisible (button);
    }

    setContentNonOwned (&content, true);
}

void CNewConfigDlg::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        accept();
    else
        exitModalState (1);
}

void CNewConfigDlg::textEditorReturnKeyPressed (juce::TextEditor&)
{
    accept();
}

void CNewConfigDlg::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    closeButtonPressed();
}

void CNewConfigDlg::closeButtonPressed()
{
    exitModalState (1);
}

void CNewConfigDlg::accept()
{
    const auto name = nameEditor.getText().trim();
    if (name.isEmpty())
        return retry();
    if (! vantor::SafeFiles::isPlainFileName (name))
    {
        showBubbleMessage (nameEditor, unusableNameText, 5000);
        return retry();
    }
    // Reserved names are refused ignoring case, and this test also holds when a name is only
    // recased.
    if (reserved.contains (name, true))
    {
        showBubbleMessage (nameEditor, reservedNameText, 5000);
        return retry();
    }

    // Another letter case of the name being renamed is that configuration itself.
    const bool recasing = mode == renameMode && name.equalsIgnoreCase (initialText);
    // Renaming Main to MAIN finds Main among the existing names, but counts as recasing and goes
    // on with overwrite false.
    if (recasing || ! existing.contains (name, true))
        return finish (name, false);

    // The dialog can be closed before the answer comes; the weak reference is then null and the
    // listener hears nothing.
    juce::WeakReference<CNewConfigDlg> self (this);
    Localiser::getInstance()->askYesNoAsync ("ConfigExistingName", [self, name] (bool yes)
    {
        if (self == nullptr)
            return;
        if (yes)
            self->finish (name, true);
        else
            self->retry();
    });
}

void CNewConfigDlg::finish (const juce::String& name, bool overwrite)
{
    // The mode goes back with the name so that one listener can tell saving, copying and renaming
    // apart.
    listener.newConfigNameAccepted (mode, name, overwrite);
    exitModalState (1);
}

void CNewConfigDlg::retry()
{
    nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
}

void showNewConfigDialog (CNewConfigDlg::Listener& listener, int mode, const juce::StringArray& reservedNames,
                          const juce::StringArray& existingNames, const juce::String& initialText)
{
    auto* dialog = new CNewConfigDlg (listener, mode, reservedNames, existingNames, initialText);
    dialog->buildContent();
    // Centring needs the size that buildContent gave the window.
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    if (initialText.isNotEmpty())
        dialog->getNameEditor().setText (initialText, false);
    dialog->getNameEditor().highlightAsync();
    dialog->setVisible (true);
    dialog->enterModalState (true, nullptr, true);
}
