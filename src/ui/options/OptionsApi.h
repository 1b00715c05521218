#pragma once

#include "ui/options/IOptionsTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IAPIMgr;

/** The "API" page of the Options dialog: switches the remote-control server on and off, sets
    its TCP port and password, shows whether it listens, and shows this machine's IP address
    and host name for remote clients.

    Every edit goes to the server manager at once (the port and the password on Return or when
    the editor loses the focus; Escape shows the value in force again); applying the page has
    nothing left to do. A port that is empty, 0, above 65535 or that the manager refuses is
    replaced by the port in force. The indicator is green while the server listens, red
    otherwise (also when it is switched on but its port could not be opened). Message thread
    only. */
class OptionsApi : public juce::Component,
                   public IOptionsTab,
                   private juce::Button::Listener,
                   private juce::TextEditor::Listener
{
public:
    explicit OptionsApi (IAPIMgr& apiManager);
    ~OptionsApi() override;

    bool apply() override { return true; }
    void resized() override;

    static constexpr juce::juce_wchar passwordCharacter = 0x2022;
    static constexpr int highestPort = 65535;
    static inline const juce::String localOnlyText {
        "Without a password the API answers only clients on this machine (127.0.0.1)." };

    juce::ToggleButton& getEnableToggle() noexcept { return enableToggle; }
    juce::ToggleButton& getShowPasswordToggle() noexcept { return showPasswordToggle; }
    /** True while the indicator shows that the server listens. */
    bool indicatorShowsListening() const noexcept { return showsListening; }

private:
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override { commitEditor (editor); }
    void textEditorFocusLost (juce::TextEditor& editor) override { commitEditor (editor); }
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    void commitEditor (juce::TextEditor& editor);
    void commitPort();
    void commitPassword();
    void revertPort();
    void showListening();
    void attachLabel (juce::Label& label, juce::Component& control);

    IAPIMgr& api;
    juce::GroupComponent statusGroup { "ApiGroup", "Status" };
    juce::ToggleButton enableToggle;
    juce::Label enableLabel { "ApiEnableLabel", "Enabled:" };
    juce::TextEditor portEditor { "ApiPort" };
    juce::Label portLabel { "PortLabel", "Port:" };
    juce::ShapeButton indicator { "Connected", juce::Colours::red, juce::Colours::red, juce::Colours::red };
    juce::Label indicatorLabel { "ConnectedLabel", "Connected:" };
    juce::TextEditor passwordEditor { "ApiPassword", passwordCharacter };
    juce::Label passwordLabel { "PasswordLabel", "Password:" };
    juce::ToggleButton showPasswordToggle;
    juce::Label showPasswordLabel { "showPasswordCheckBoxLabel", "Show Password:" };
    juce::Label ipValue { "IPValue" };
    juce::Label ipLabel { "IPLabel", "IP Address:" };
    juce::Label hostnameValue { "HostnameValue" };
    juce::Label hostnameLabel { "HostnameLabel", "Hostname:" };
    juce::Label localOnlyNote { "LocalOnlyNote", localOnlyText };
    bool showsListening = false;

    JUCE_DECLARE_NON_COPYABLE (OptionsApi)
};
