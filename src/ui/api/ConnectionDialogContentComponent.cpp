/*
 * Collects discovered servers into an address list and carries out the connection steps for the
 * chosen or typed address. Answers pass from serverFound through a locked queue to
 * handleAsyncUpdate and addServer, which gives each server a list id one above its index. Connect
 * then checks address, port, API version and password in that order, and a failure leaves the
 * dialog open with an error text. The owner must set a connection before starting discovery, and
 * takes it back after the dialog closes.
 */
#include "ConnectionDialogContentComponent.h"

ConnectionDialogContentComponent::ConnectionDialogContentComponent()
{
    addressComboBox.setEditableText (true);
    addressComboBox.addListener (this);
    addressComboBox.setBounds (165, 20, 250, 25);
    addressLabel.setJustificationType (juce::Justification::centredRight);
    addressLabel.setSize (125, 20);
    addressLabel.attachToComponent (&addressComboBox, true);

    portTextEditor.setInputRestrictions (6, "0123456789");
    // Return goes on to the dialog (the Connect shortcut), Escape closes the dialog.
    portTextEditor.setEscapeAndReturnKeysConsumed (false);
    portTextEditor.setBounds (165, 60, 60, 20);
    portLabel.setJustificationType (juce::Justification::centredRight);
    portLabel.setSize (125, 20);
    portLabel.attachToComponent (&portTextEditor, true);

    errorLabel.setJustificationType (juce::Justification::centred);
    errorLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff0000));
    errorLabel.setBounds (20, 110, 315, 20);
    errorLabel.setVisible (false);

    connectButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    connectButton.addListener (this);
    connectButton.setBounds (355, 110, 75, 20);

    for (auto* control : std::initializer_list<juce::Component*> { &addressComboBox, &portTextEditor, &connectButton })
        addAndMakeVisible (control);
    // Added without being made visible: it stays hidden until showError.
    addChildComponent (errorLabel);
    setSize (450, 150);
    startTimer (focusTimer, 50);
}

ConnectionDialogContentComponent::~ConnectionDialogContentComponent()
{
    // Ends the broadcasts and the listening while the queue and the connection still exist.
    stopDiscovery();
    cancelPendingUpdate();
    if (connection != nullptr)
        connection->removeListener (this);
}

// The new connection gets no listener yet; startDiscovery registers it.
void ConnectionDialogContentComponent::setConnection (std::unique_ptr<IApiConnection> newConnection)
{
    stopDiscovery();
    if (connection != nullptr)
        connection->removeListener (this);
    connection = std::move (newConnection);
}

std::unique_ptr<IApiConnection> ConnectionDialogContentComponent::takeConnection()
{
    stopDiscovery();
    if (connection != nullptr)
        connection->removeListener (this);
    return std::move (connection);
}

void ConnectionDialogContentComponent::startDiscovery()
{
    if (connection == nullptr)
        return;
    // Registered before the broadcast, so that a quick answer is not missed.
    connection->addListener (this);
    connection->broadcastDiscovery();
    startTimer (broadcastTimer, broadcastIntervalMs);
}

void ConnectionDialogContentComponent::stopDiscovery()
{
    stopTimer (broadcastTimer);
    if (connection != nullptr)
        connection->stopDiscovery();
}

void ConnectionDialogContentComponent::timerCallback (int timerId)
{
    if (timerId == broadcastTimer)
    {
        // Needs no null check: the connection is only replaced or taken after stopDiscovery has
        // stopped this timer.
        connection->stopDiscovery();
        connection->broadcastDiscovery();
        return;
    }
    // The window may show before it can take the focus: ask again until the address has it.
    addressComboBox.showEditor();
    if (addressComboBox.hasKeyboardFocus (true))
        stopTimer (focusTimer);
}

//==============================================================================
void ConnectionDialogContentComponent::serverFound (const juce::String& address, const juce::String& serverName, int port)
{
    {
        const juce::ScopedLock hold (pendingLock);
        pending.push_back ({ address, serverName, port });
    }
    // Several triggers can merge into one callback, which is why answers wait in a queue rather
    // than in a single variable.
    triggerAsyncUpdate();
}

void ConnectionDialogContentComponent::handleAsyncUpdate()
{
    std::deque<ServerInfo> arrived;
    {
        const juce::ScopedLock hold (pendingLock);
        // Swapping keeps the lock short; the list box is filled without holding up the discovery
        // thread.
        arrived.swap (pending);
    }
    for (const auto& info : arrived)
        addServer (info);
}

void ConnectionDialogContentComponent::addServer (const ServerInfo& info)
{
    for (const auto& listed : servers)
        if (listed.address == info.address && listed.port == info.port)
            return;

    // Stored before the item is added, so the new size is the item's id: the third server gets id
    // 3 and sits at servers[2]. Ids start at 1 because a combo box uses 0 for no selection.
    servers.push_back (info);
    const auto name = info.name.isNotEmpty() ? info.name : juce::String ("unknown");
    addressComboBox.addItem (info.address + " (" + name + ")", (int) servers.size());
    // When no listed server is selected, the new one is, and the notification makes
    // comboBoxChanged fill in its port.
    if (addressComboBox.getSelectedId() == 0)
        addressComboBox.setSelectedId ((int) servers.size(), juce::sendNotificationAsync);
}

void ConnectionDialogContentComponent::comboBoxChanged (juce::ComboBox*)
{
    errorLabel.setVisible (false);
    const auto id = addressComboBox.getSelectedId();
    // A typed address has id 0 and leaves the port alone; id 2 fills in the port of servers[1].
    if (id >= 1 && id <= (int) servers.size())
        portTextEditor.setText (juce::String (servers[(size_t) id - 1].port), false);
}

//==============================================================================
void ConnectionDialogContentComponent::buttonClicked (juce::Button*)
{
    connect();
}

// Each check that fails shows its text and returns, so the user can correct the entry and press
// Connect again.
void ConnectionDialogContentComponent::connect()
{
    errorLabel.setVisible (false);
    if (connection == nullptr)
        return showError ("A connection could not be made with the given server");

    const auto id = addressComboBox.getSelectedId();
    // A listed item's text also holds the server name in brackets, so its address comes from
    // servers; only typed text is used as it stands.
    const auto address = (id >= 1 && id <= (int) servers.size() ? servers[(size_t) id - 1].address
                                                                   : addressComboBox.getText()).trim();
    if (address.isEmpty())
        return showError ("Select or specify the server address");

    // An empty field reads as 0 and is refused below.
    const auto port = portTextEditor.getText().getIntValue();
    if (port == 0)
        return showError ("Specify the server port");

    if (! connection->connect (address, port))
        return showError ("A connection could not be made with the given server");
    if (! connection->supportsApiVersion())
        return showError ("The server returned an unexpected response");
    if (connection->isPasswordRequired())
        return askPassword();
    close (1);
}

void ConnectionDialogContentComponent::askPassword()
{
    auto* prompt = new InputPrompt (this, "Server Password");
    prompt->setLabelText ("Password:");
    prompt->getEditor().setPasswordCharacter ((juce::juce_wchar) 0x2022);
    prompt->setListener (this);
    // The callback is empty because the answer arrives through promptFinished.
    prompt->runModally ([] (int) {});
}

void ConnectionDialogContentComponent::promptFinished (InputPrompt& prompt)
{
    if (connection != nullptr && connection->login (prompt.getText()))
    {
        // Kept only after the login succeeded, so getPassword never returns a refused one.
        acceptedPassword = prompt.getText();
        // The prompt is still modal over the dialog: close the dialog once it has gone.
        juce::Component::SafePointer<ConnectionDialogContentComponent> self (this);
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->close (1); });
        return;
    }
    showError ("Incorrect password");
}

void ConnectionDialogContentComponent::showError (const juce::String& text)
{
    errorLabel.setText (text, juce::dontSendNotification);
    errorLabel.setVisible (true);
}

// Ends discovery before the dialog goes but keeps the connection, which the owner fetches with
// takeConnection. Outside a dialog window there is nothing to close.
void ConnectionDialogContentComponent::close (int result)
{
    stopDiscovery();
    if (connection != nullptr)
        connection->removeListener (this);
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}
