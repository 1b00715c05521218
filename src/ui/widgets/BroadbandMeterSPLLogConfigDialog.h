#pragma once

#include "spl/BroadbandMeterIController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace BroadbandMeter
{
/** One row of the calibrated-input list: a toggle and the row's text (the component's name),
    indented on a channel row. */
class ListItem : public juce::Component,
                 private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void listItemClicked (ListItem* item) = 0;
    };

    explicit ListItem (Listener& listener);

    /** Takes over an entry: its text, device id and channel (-1 on a device row). */
    void setEntry (const juce::String& text, int deviceId, int channel);
    int getDeviceId() const noexcept { return deviceId; }
    int getChannel() const noexcept { return channel; }
    juce::ToggleButton& getToggle() noexcept { return toggle; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void enablementChanged() override { toggle.setEnabled (isEnabled()); }

private:
    void buttonClicked (juce::Button*) override { listener.listItemClicked (this); }

    Listener& listener;
    juce::ToggleButton toggle;
    int deviceId = 0, channel = -1;
    int textX = 0;
};

/** The rows of the calibrated-input list: each enabled device with a calibrated, enabled
    channel, followed by those channels. Fixed when it is made. */
class CalibratedDeviceListBoxModel : public juce::ListBoxModel
{
public:
    struct Entry
    {
        juce::String text;
        int deviceId = 0;
        int channel = -1;   // -1 on a device row
        bool connected = false;
    };

    CalibratedDeviceListBoxModel (IController& controller, ListItem::Listener& rowListener);

    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    /** Whether the channel counts as logged: now, or by the stored choice of a device that is
        not connected. */
    bool isLogged (const Entry& entry) const;

    int getNumRows() override { return (int) entries.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

private:
    IController& controller;
    ListItem::Listener& rowListener;
    std::vector<Entry> entries;
};

/** The list of calibrated inputs; says so when there are none. */
class CalibratedDeviceListBox : public juce::ListBox
{
public:
    using juce::ListBox::ListBox;
    void paintOverChildren (juce::Graphics& g) override;
};

/** "Log Config": the operator, company and venue the SPL logs record and the calibrated inputs
    that are logged. Every change goes to the logger at once; there is no Cancel. */
class SPLLogConfigDialog : public juce::DialogWindow,
                           private juce::Button::Listener,
                           private juce::TextEditor::Listener,
                           private ListItem::Listener
{
public:
    explicit SPLLogConfigDialog (IController& controller);
    ~SPLLogConfigDialog() override;

    void closeButtonPressed() override { exitModalState (0); }
    CalibratedDeviceListBox& getList() noexcept { return list; }

private:
    class Content : public juce::Component
    {
    public:
        explicit Content (SPLLogConfigDialog& owner) : dialog (owner) {}
        void resized() override { dialog.layOut(); }
    private:
        SPLLogConfigDialog& dialog;
    };

    void layOut();
    void buttonClicked (juce::Button*) override { exitModalState (0); }
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void listItemClicked (ListItem* item) override;

    ISPLLogger& logger;
    Content content { *this };
    juce::Label operatorLabel { "Operator", "Operator:" }, companyLabel { "Company", "Company:" },
        venueLabel { "Venue", "Venue:" }, inputsLabel { "Calibrated Inputs", "Calibrated Inputs:" };
    juce::TextEditor operatorEditor { "Operator Editor" }, companyEditor { "Company Editor" }, venueEditor { "Venue Editor" };
    CalibratedDeviceListBoxModel model;
    CalibratedDeviceListBox list { "calibrated device list", nullptr };
    juce::TextButton okButton { "OK" };
    int minimumWidth = 0;
};

/** Opens the dialog modally, centred on the screen; it deletes itself when dismissed and then
    calls the callback (when given). */
void showSPLLogConfigDialog (IController& controller, std::function<void()> callback);
}
