#pragma once

#include "api/client/IApiConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The content of the window selection dialog (450 by 150), shown when the server has more
    than one application window: the server's windows in a list, the current one selected.
    Every pick is sent to the server at once; "Connect" closes the dialog with result 1. It
    owns the connection until it is taken. Message thread only. */
class WindowSelectionDialogContentComponent : public juce::Component,
                                              private juce::ComboBox::Listener,
                                              private juce::Button::Listener
{
public:
    /** Lists the connection's windows (the caller has them already). */
    WindowSelectionDialogContentComponent (std::unique_ptr<IApiConnection> connection, const juce::StringArray& windows);
    ~WindowSelectionDialogContentComponent() override;

    std::unique_ptr<IApiConnection> takeConnection() { return std::move (connection); }
    juce::String getWindowName() const { return windowComboBox.getText(); }

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    juce::Label firstLabel { "firstLabel", "The server has more than one application window." };
    juce::Label secondLabel { "secondLabel", "Please choose the desired window." };
    juce::Label windowsLabel { "windowsLabel", "Windows:" };
    juce::ComboBox windowComboBox { "windowComboBox" };
    juce::TextButton connectButton { "Connect" };
    std::unique_ptr<IApiConnection> connection;

    JUCE_DECLARE_NON_COPYABLE (WindowSelectionDialogContentComponent)
};
