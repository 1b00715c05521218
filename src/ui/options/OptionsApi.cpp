/*
 * Connects the controls straight to the server manager, which holds the real state; the page keeps
 * just a flag for what the indicator shows. The constructor copies the manager's values into the
 * controls, and user events then travel back through buttonClicked or commitEditor. After a change
 * to the switch or the port the indicator is read from the manager again, since a start can fail.
 * Refused or abandoned text is replaced by the manager's value.
 */
#include "ui/options/OptionsApi.h"

#include "api/IAPIMgr.h"

namespace
{
const juce::Colour listeningColour (0xff008000);
const juce::Colour notListeningColour (0xffff0000);

// Takes the first address that is not the IPv4 loopback; the result is empty when there is none,
// and the field then stays blank.
juce::String firstNetworkAddress()
{
    for (const auto& address : juce::IPAddress::getAllAddresses())
        if (address != juce::IPAddress::local())
            return address.toString();
    return {};
}
}

OptionsApi::OptionsApi (IAPIMgr& apiManager) : api (apiManager)
{
    setName ("OptionsApi");

    statusGroup.setTopLeftPosition (10, 10);
    addAndMakeVisible (statusGroup);

    enableToggle.setBounds (130, 25, 40, 30);
    // The state is set without notification and before the listener is added, so that opening the
    // page cannot start or stop the server.
    enableToggle.setToggleState (api.isEnabled(), juce::dontSendNotification);
    enableToggle.addListener (this);
    addAndMakeVisible (enableToggle);
    attachLabel (enableLabel, enableToggle);

    portEditor.setBounds (220, 30, 60, 20);
    portEditor.setInputRestrictions (5, "0123456789");
    portEditor.setText (juce::String (api.getPort()), false);
    portEditor.addListener (this);
    addAndMakeVisible (portEditor);
    attachLabel (portLabel, portEditor);

    juce::Path dot;
    dot.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
    indicator.setShape (dot, false, true, false);
    indicator.setBounds (400, 35, 10, 10);
    // The dot is a display, so it is disabled and takes no clicks.
    indicator.setEnabled (false);
    addAndMakeVisible (indicator);
    attachLabel (indicatorLabel, indicator);
    showListening();

    passwordEditor.setBounds (130, enableToggle.getBottom() + 10, 150, 20);
    passwordEditor.setText (api.getPassword(), false);
    passwordEditor.addListener (this);
    addAndMakeVisible (passwordEditor);
    attachLabel (passwordLabel, passwordEditor);

    showPasswordToggle.setBounds (400, 65, 150, 25);
    showPasswordToggle.addListener (this);
    addAndMakeVisible (showPasswordToggle);
    attachLabel (showPasswordLabel, showPasswordToggle);

    ipValue.setBounds (130, 95, 160, 20);
    ipValue.setBorderSize ({ 1, 0, 1, 5 });
    ipValue.setText (firstNetworkAddress(), juce::dontSendNotification);
    addAndMakeVisible (ipValue);
    attachLabel (ipLabel, ipValue);

    hostnameValue.setBounds (130, ipValue.getBottom() + 10, 240, 20);
    hostnameValue.setBorderSize ({ 1, 0, 1, 5 });
    hostnameValue.setText (juce::SystemStats::getComputerName(), juce::dontSendNotification);
    addAndMakeVisible (hostnameValue);
    attachLabel (hostnameLabel, hostnameValue);

    localOnlyNote.setBounds (20, 170, 520, 20);
    addAndMakeVisible (localOnlyNote);
}

OptionsApi::~OptionsApi()
{
    // Losing the focus while the page goes must not reach the manager half-destroyed.
    portEditor.removeListener (this);
    passwordEditor.removeListener (this);
}

void OptionsApi::attachLabel (juce::Label& label, juce::Component& control)
{
    label.setSize (80, 20);
    label.setJustificationType (juce::Justification::centredRight);
    label.attachToComponent (&control, true);
    addAndMakeVisible (label);
}

void OptionsApi::resized()
{
    // The group follows the page's width; the other controls keep the bounds given in the
    // constructor.
    statusGroup.setSize (getWidth() - 20, 150);
}

void OptionsApi::showListening()
{
    // Asks whether the server runs, not whether it is enabled: the two differ when the port could
    // not be opened.
    showsListening = api.isRunning();
    const auto colour = showsListening ? listeningColour : notListeningColour;
    indicator.setColours (colour, colour, colour);
    indicator.repaint();
}

void OptionsApi::buttonClicked (juce::Button* button)
{
    if (button == &enableToggle)
    {
        const bool on = enableToggle.getToggleState();
        // Compared with the manager first, so that a click which brings no change does not start
        // or stop the server again.
        if (on != api.isEnabled())
        {
            if (on)
                api.start();
            else
                api.stop();
        }
        showListening();
    }
    else if (button == &showPasswordToggle)
    {
        // A password character of 0 makes the editor show plain text.
        passwordEditor.setPasswordCharacter (showPasswordToggle.getToggleState() ? 0 : passwordCharacter);
    }
}

// Return and loss of focus both end here, so one edit can be committed twice: once on Return and
// again when the user moves on.
void OptionsApi::commitEditor (juce::TextEditor& editor)
{
    if (&editor == &portEditor)
        commitPort();
    else if (&editor == &passwordEditor)
        commitPassword();
}

void OptionsApi::commitPort()
{
    const auto text = portEditor.getText().trim();
    const int port = text.getIntValue();
    // Five digits can spell up to 99999, so the range is checked here: 70000 is turned down before
    // setPort is called. Empty or zero text fails too. The manager is asked last because a
    // successful setPort already changes the port.
    if (text.isEmpty() || port <= 0 || port > highestPort || ! api.setPort (port))
        revertPort();
    // A new port restarts a running server, which may not get it.
    showListening();
}

void OptionsApi::commitPassword()
{
    // Passed on exactly as typed, spaces included, whereas the port text is trimmed.
    api.setPassword (passwordEditor.getText());
}

void OptionsApi::revertPort()
{
    portEditor.setText (juce::String (api.getPort()), false);
}

// Puts back the value in force, so the commit on the later loss of focus hands the manager what it
// already has.
void OptionsApi::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &portEditor)
        revertPort();
    else if (&editor == &passwordEditor)
        passwordEditor.setText (api.getPassword(), false);
}
