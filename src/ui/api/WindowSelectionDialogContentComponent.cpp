/*
 * Lets the user choose one of the server's windows and sends each choice over the connection it
 * holds. The constructor preselects the current window, comboBoxChanged forwards later picks, and
 * the button only ends the modal state. The owner reads the window name and takes the connection
 * while the content still exists.
 */
#include "WindowSelectionDialogContentComponent.h"

WindowSelectionDialogContentComponent::WindowSelectionDialogContentComponent (std::unique_ptr<IApiConnection> connectionToUse,
                                                                              const juce::StringArray& windows)
    : connection (std::move (connectionToUse))
{
    firstLabel.setBounds (20, 20, 410, 20);
    secondLabel.setBounds (20, 60, 410, 20);
    windowComboBox.setBounds (165, 100, 150, 25);
    windowsLabel.setJustificationType (juce::Justification::centredRight);
    windowsLabel.setSize (125, 20);
    windowsLabel.attachToComponent (&windowComboBox, true);
    connectButton.setBounds (355, 110, 75, 20);
    connectButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));

    // Ids start at 1, so the window at index 0 has id 1; hence the current + 1 below.
    windowComboBox.addItemList (windows, 1);
    // Gives -1 when the current window is not in the list, and then nothing is preselected.
    const auto current = connection != nullptr ? windows.indexOf (connection->getWindow()) : -1;
    if (current >= 0)
        windowComboBox.setSelectedId (current + 1, juce::dontSendNotification);
    windowComboBox.addListener (this);
    connectButton.addListener (this);

    for (auto* control : std::initializer_list<juce::Component*> { &firstLabel, &secondLabel, &windowComboBox, &connectButton })
        addAndMakeVisible (control);
    setSize (450, 150);
}

WindowSelectionDialogContentComponent::~WindowSelectionDialogContentComponent()
{
    windowComboBox.removeListener (this);
}

void WindowSelectionDialogContentComponent::comboBoxChanged (juce::ComboBox*)
{
    // An empty text names no window and is not sent.
    const auto text = windowComboBox.getText();
    if (text.isNotEmpty() && connection != nullptr)
        connection->setWindow (text);
}

void WindowSelectionDialogContentComponent::buttonClicked (juce::Button*)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (1);
}
