#pragma once

#include "ui/spl/BroadbandMeterIMeterTable.h"
#include "ui/spl/BroadbandMeterTableList.h"
#include "ui/widgets/DirectionButton.h"

namespace BroadbandMeter
{
/** The meter list of the options page: the table of meters, buttons that move the selected
    meter down or up, "I-O Config", "Calibrate" and the user Leq time (minutes, at most 1440).
    Message thread only. */
class MeterTable : public IMeterTable,
                   private juce::TextEditor::Listener,
                   private juce::Button::Listener,
                   private TableList::Listener
{
public:
    explicit MeterTable (IController& controller);
    ~MeterTable() override;

    void setListener (IMeterTable::Listener* newListener) override { listener = newListener; }
    void setLeqTimeEnabled (bool enabled) override { leqTimeEditor.setEnabled (enabled); }
    void refresh() override;

    TableList& getTable() noexcept { return table; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { applyLeqTime(); }
    void textEditorFocusLost (juce::TextEditor&) override { applyLeqTime(); }
    void rowSelected (int row) override;

    void applyLeqTime();
    void updateButtons();

    IController& controller;
    TableList table;
    DirectionButton downButton { DirectionButton::down }, upButton { DirectionButton::up };
    juce::TextButton ioConfigButton { "I-O Config" }, calibrateButton { "Calibrate" };
    juce::Label leqTimeLabel { "Leq Time", "User Leq Time (min):" };
    juce::TextEditor leqTimeEditor { "Leq Time Editor" };
    IMeterTable::Listener* listener = nullptr;
};
}
