#pragma once

#include "audio/CDAMgr.h"
#include "traces/CGridToggleBtn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The table of input devices (the data manager's sources) or output devices (its
    destinations) on the "I-O Config" page: "Use", "API : Driver Name", "Friendly Name" typed in
    place, and "Status" ("OK" while the device manager has the device, a red "N/C" when not),
    with "Remove" for a stored device that is no longer connected.

    Every change goes into the device record at once. Enabling or disabling a device is told to
    the listener 250 ms after the click, and only the last of quick clicks is told, so that the
    click's own repaint comes first. Message thread only. */
class CConfigDevices : public juce::Component,
                       private juce::Button::Listener,
                       private juce::TextEditor::Listener,
                       private juce::TableListBoxModel,
                       private CDAMgr::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** kind: 1 input table, 2 output table. */
        virtual void deviceSelected (const juce::String& deviceName, int kind) = 0;
        virtual void deviceEnabled (const juce::String& deviceName) = 0;
        virtual void deviceDisabled (const juce::String& deviceName) = 0;
        virtual void deviceRemoved (const juce::String& deviceName) = 0;
        virtual void deviceRenamed (const juce::String& deviceName) = 0;
    };

    enum ColumnIds { useColumn = 1, deviceColumn = 2, friendlyNameColumn = 3, statusColumn = 4 };
    static constexpr int enableDelayMs = 250;
    static inline const juce::Identifier rowProperty { "DevIndex" };

    /** inputs: the sources' table, else the destinations'. */
    CConfigDevices (const juce::String& tableName, bool inputs);
    ~CConfigDevices() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }
    bool showsInputs() const noexcept { return inputs; }

    /** The device name of the selected row; empty when none. */
    juce::String getSelectedDeviceName() const;
    /** Selects the first row of that device, as a user's click would. */
    void selectDevice (const juce::String& deviceName);
    /** Reads the devices from the data manager again and selects the first row. */
    void reloadDevices();

    int getNumDevices() const noexcept { return deviceNames.size(); }
    juce::String getDeviceName (int row) const { return deviceNames[row]; }
    juce::String getFriendlyName (int row) const { return friendlyNames[row]; }
    bool isDeviceEnabled (int row) const { return row >= 0 && row < disabled.size() && ! disabled[row]; }
    juce::TableListBox& getTable() noexcept { return table; }
    juce::TextButton& getRemoveButton() noexcept { return removeButton; }

    /** Writes the row's enabled state and friendly name into its record (nothing for an empty
        name or a record the data manager no longer has). */
    void commitDeviceRow (int row);
    /** When the signal generator plays on the destination of that id, moves it to the first
        enabled output, its first active channel and no second channel. */
    void moveGeneratorOffDevice (int destinationId);
    /** Renames the input device's channels that another enabled input has, by appending "-1",
        "-2", ... until the name is free. */
    void makeChannelNamesUnique (const juce::String& deviceName);

    void resized() override;

private:
    /** The listener call of an enable/disable click, carrying the device's name so that a
        reload in between cannot make it report another device. */
    class PendingToggle : public juce::Timer
    {
    public:
        PendingToggle (CConfigDevices& owner, const juce::String& deviceName, bool enabled);
        void timerCallback() override;

    private:
        CConfigDevices& owner;
        const juce::String deviceName;
        const bool enabled;
    };

    void toggleDevice (int row);
    void reportToggle (const juce::String& deviceName, bool enabled);
    void promptRemoveDevice();
    void updateRemoveButton();
    bool isPresent (int row);
    int rowOf (juce::TextEditor& editor) const;

    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void deviceAdded (const juce::String&) override { reloadDevices(); }
    void deviceRemoved (const juce::String&) override { reloadDevices(); }

    const bool inputs;
    juce::TableListBox table;
    juce::TextButton removeButton { "Remove" };
    juce::StringArray deviceNames, friendlyNames;
    juce::Array<bool> disabled;
    int selectedRow = -1, previousRow = -1;
    juce::Font font { 14.0f };
    Listener* listener = nullptr;
    std::unique_ptr<PendingToggle> pendingToggle;
    bool reselecting = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CConfigDevices)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CConfigDevices)
};
