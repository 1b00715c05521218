#pragma once

#include "data/CSignalSrc.h"
#include "ui/configurator/MeterLevelProxy.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

struct DestinationRecord;
class SourceRecord;

/** The channels of one device on the "I-O Config" page. For an input: number, channel name,
    friendly name and calibration offset typed in place, microphone and correction curve chosen
    in place, a live level meter and "Use"; for an output: number, names and "Use". Below the
    table "Clear Settings", "Calibrate", "Mic Correction Curves", "Microphones" and
    "SPL Log Config".

    Every edit goes into the device's record at once; what concerns measurements is told to the
    listener. Message thread only (the source's own notices are brought to it). */
class CConfigDevice : public juce::Component,
                      private juce::Button::Listener,
                      private juce::TextEditor::Listener,
                      private juce::TableListBoxModel,
                      private juce::ComboBox::Listener,
                      private CSignalSrc::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Channel names as the device manager reports them. */
        virtual void channelEnabled (const juce::String& deviceName, const juce::String& channelName) = 0;
        virtual void channelDisabled (const juce::String& deviceName, const juce::String& channelName) = 0;
        virtual void channelRenamed (const juce::String& deviceName, const juce::String& oldName, const juce::String& newName) = 0;
        virtual void calibrationOffsetChanged (const juce::String& deviceName, int row) = 0;
        virtual void manageMetersRequested() = 0;
        virtual void splLogConfigRequested() = 0;
        /** The callback (owned by the receiver) is to be invoked when the calibration closes. */
        virtual void calibrationRequested (const juce::String& sourceName, const juce::String& channelName,
                                           juce::ModalComponentManager::Callback* callback) = 0;
    };

    enum ColumnIds { chColumn = 1, channelNameColumn = 2, friendlyNameColumn = 3, offsetColumn = 4, microphoneColumn = 5,
                     curveColumn = 6, levelColumn = 7, useColumn = 8 };
    static inline const juce::Identifier rowProperty { "ChIndex" };

    explicit CConfigDevice (const juce::String& componentName);
    ~CConfigDevice() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }

    void showInputDevice (const juce::String& deviceName);
    void showOutputDevice (const juce::String& deviceName);
    /** Reads the shown device's channels from its record again. */
    void reloadChannels();

    const juce::String& getDeviceName() const noexcept { return deviceName; }
    bool showsInput() const noexcept { return input; }
    int getNumChannels() const noexcept { return channelNames.size(); }
    juce::String getFriendlyName (int row) const { return friendlyNames[row]; }
    float getOffset (int row) const { return offsets[row]; }
    juce::String getMicName (int row) const { return micNames[row]; }
    bool isChannelUsed (int row) const;
    juce::TableListBox& getTable() noexcept { return table; }
    MeterLevelProxy* getMeterFeeder() noexcept { return meterFeeder.get(); }

    void enableChannel (int row);
    void disableChannel (int row);
    /** Device channel names as friendly names, no microphones or curves, offsets 0 (but for a
        calibrated device), written into the record. */
    void clearSettings();
    /** Selects all text of the editor in that cell. */
    void activateCell (int columnId, int row);

    void resized() override;

private:
    /** Reloads the panel's channels when a dialog it opened closes, if the panel still exists. */
    class ConfigHandler : public juce::ModalComponentManager::Callback
    {
    public:
        explicit ConfigHandler (CConfigDevice& panel) : panel (&panel) {}
        void modalStateFinished (int) override
        {
            if (panel != nullptr)
                panel->reloadChannels();
        }

    private:
        juce::Component::SafePointer<CConfigDevice> panel;
    };

    /** One-shot: activates a cell once the current event is handled. */
    class ActivateCellProxy : public juce::Timer
    {
    public:
        explicit ActivateCellProxy (CConfigDevice& panel) : panel (panel) {}
        void activateSoon (int columnId, int row)
        {
            column = columnId;
            rowToActivate = row;
            startTimer (1);
        }
        void timerCallback() override
        {
            stopTimer();
            panel.activateCell (column, rowToActivate);
        }

    private:
        CConfigDevice& panel;
        int column = 0, rowToActivate = 0;
    };

    void rebuildForDevice();
    void addColumns();
    void commitDevice();
    void writeAllChannelSettings();
    void detachSource();
    void updateButtons();
    void refresh();
    bool isRow (int row) const { return row >= 0 && row < getNumChannels(); }
    int rowOf (juce::Component& cell) const;
    void commitName (juce::TextEditor& editor, int row);
    void commitOffset (juce::TextEditor& editor, int row);
    static juce::String formatOffset (float offset);

    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::Component* editorCell (int row, int columnId, juce::Component* existing);
    juce::Component* comboCell (int row, int columnId, juce::Component* existing);
    juce::Component* meterCell (int row, juce::Component* existing);
    juce::Component* toggleCell (int row, juce::Component* existing);

    /** A click on the "Use" header (the only sortable column) switches every channel. */
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    // CSignalSrc::Listener: changes made elsewhere (the calibration dialog).
    void calibrationOffsetChanged (SourceRecord& source, int channelPosition) override;
    void channelRenamed (SourceRecord& source, int channelPosition) override;
    void sourceChannelChanged (SourceRecord& source, int channelPosition);

    bool input = true;
    juce::TableListBox table;
    juce::TextButton clearButton { "Clear Settings" }, microphonesButton { "Microphones" },
        curvesButton { "Mic Correction Curves" }, calibrateButton { "Calibrate" }, splLogButton { "SPL Log Config" };
    juce::String deviceName;
    juce::StringArray channelNames, friendlyNames, micNames, curveNames;
    juce::Array<float> offsets, fullScales;
    bool calibratedDevice = false, deviceDisabled = false;
    int selectedRow = -1, previousRow = -1;
    juce::Font font { 14.0f };
    SourceRecord* source = nullptr;
    DestinationRecord* destination = nullptr;
    std::unique_ptr<MeterLevelProxy> meterFeeder;
    Listener* listener = nullptr;
    ActivateCellProxy activateProxy { *this };
    bool switchingAll = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CConfigDevice)
};
