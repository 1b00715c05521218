#pragma once

#include "spl/BroadbandMeterIController.h"
#include "ui/spl/BroadbandMeterCellContainers.h"
#include "ui/spl/BroadbandMeterTableTextEditor.h"

namespace BroadbandMeter
{
/** The editable list of the controller's meters: number, name, device, channel, the channel's
    calibration and the metric. Names and calibrations are edited in place, device, channel and
    metric chosen in the cells' combo boxes; every edit goes to the controller at once.
    Message thread only. */
class TableList : public juce::TableListBox,
                  public juce::TableListBoxModel,
                  private juce::ComboBox::Listener,
                  private TableTextEditor::Listener,
                  private DeviceData::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rowSelected (int row) = 0;
    };

    enum ColumnIds { meterColumn = 1, nameColumn, deviceColumn, channelColumn, calibrateColumn, typeColumn };

    TableList (const juce::String& name, IController& controller);
    ~TableList() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }
    TableTextEditor& getEditor() noexcept { return editor; }
    /** The metric selectors' items anew (their names carry the user's Leq time). */
    void refreshTypeItems();
    /** The text a text cell shows (columns 1, 2 and 5); empty for the others. */
    juce::String getCellText (int row, int columnId) const;
    /** Opens the editor on a name (column 2) or calibration (column 5) cell. */
    void startEditing (int row, int columnId);

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void editingFinished (TableTextEditor& editor) override;
    void calibrationOffsetChanged (DeviceData& device, int position) override;

    void fillChannels (int row, int deviceId, juce::ComboBox& box);
    /** Rows whose meter's device is a calibrated meter (its calibration is its own). */
    bool isCalibratedDevice (int row) const;

    IController& controller;
    TableTextEditor editor { "meter config text editor" };
    Listener* listener = nullptr;
};
}
