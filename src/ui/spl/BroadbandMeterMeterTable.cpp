/*
 * Shows the meter list with its move, configuration and calibration buttons and a field for the
 * user Leq time. Moves and the Leq time go straight to the controller and its engine, while
 * configuration and calibration requests go to the listener, if one is set. The selected table row
 * is the shared state: updateButtons() derives the button states from it and buttonClicked() acts
 * on it. After the meters change elsewhere, refresh() has to be called to bring the table and
 * buttons up to date.
 */
#include "ui/spl/BroadbandMeterMeterTable.h"

#include "ui/widgets/BubbleMessage.h"

namespace BroadbandMeter
{
namespace
{
constexpr int maximumPeriod = 1440;   // minutes: a day
}

MeterTable::MeterTable (IController& c) : controller (c), table ("SPL Meter List", c)
{
    table.setListener (this);
    addAndMakeVisible (table);
    for (juce::Button* button : { (juce::Button*) &downButton, (juce::Button*) &upButton, (juce::Button*) &ioConfigButton,
                                  (juce::Button*) &calibrateButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }
    downButton.setEnabled (false);
    upButton.setEnabled (false);
    calibrateButton.setEnabled (false);
    addAndMakeVisible (leqTimeEditor);
    addAndMakeVisible (leqTimeLabel);
    leqTimeLabel.attachToComponent (&leqTimeEditor, true);
    leqTimeEditor.setInputRestrictions (0, "0123456789");
    leqTimeEditor.setText (juce::String (controller.getEngine().getUserLeqTime()), false);
    leqTimeEditor.addListener (this);
}

MeterTable::~MeterTable()
{
    // The table is destroyed after this body, so it is detached first and cannot call
    // rowSelected() on a half-destroyed object.
    table.setListener (nullptr);
}

void MeterTable::refresh()
{
    table.updateContent();
    table.repaint();
    updateButtons();
}

void MeterTable::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float radius = juce::jmin (5.0f, (w - 6.0f) / 2.0f, (h - 2.0f) / 2.0f);
    g.setColour (getLookAndFeel().findColour (0x1005000));
    g.drawRoundedRectangle (3.0f, 1.0f, w - 6.0f, h - 2.0f, radius, 2.0f);
}

void MeterTable::resized()
{
    table.setBounds (15, 10, getWidth() - 30, getHeight() - 52);
    const int below = table.getBottom();
    leqTimeEditor.setBounds (table.getRight() - 44, below + 10, 44, 22);
    const int x = table.getX();
    downButton.setBounds (x, below + 11, 20, 20);
    upButton.setBounds (x + 20, below + 11, 20, 20);
    ioConfigButton.setBounds (x + 50, below + 11, 85, 20);
    calibrateButton.setBounds (x + 145, below + 11, 85, 20);
}

void MeterTable::updateButtons()
{
    const int selected = table.getSelectedRow();
    const int count = controller.getNumMeters();
    // Moving needs two meters and a selection. With 3 meters, row 0 can go down but not up, row 2
    // up but not down; with no row selected (-1) both buttons are off.
    const bool movable = count >= 2 && selected >= 0;
    downButton.setEnabled (movable && selected < count - 1);
    upButton.setEnabled (movable && selected > 0);
    calibrateButton.setEnabled (selected >= 0 && controller.getMeterDevice (selected) != 0
                                && controller.getMeterChannelName (selected).isNotEmpty());
}

void MeterTable::rowSelected (int)
{
    updateButtons();
}

void MeterTable::buttonClicked (juce::Button* button)
{
    const int selected = table.getSelectedRow();
    if (button == &downButton || button == &upButton)
    {
        if (selected < 0)
            return;
        // updateButtons() disables the button that would lead past an end row, which keeps this
        // index within the list.
        const int other = selected + (button == &downButton ? 1 : -1);
        controller.swapMeters (selected, other);
        table.updateContent();
        table.repaint();
        // The selection follows the moved meter, so another press moves the same one on.
        table.selectRow (other);
    }
    else if (button == &ioConfigButton)
    {
        if (listener != nullptr)
            listener->ioConfigRequested();
    }
    else if (button == &calibrateButton)
    {
        if (listener != nullptr && selected >= 0)
            listener->calibrateRequested (selected);
    }
}

void MeterTable::applyLeqTime()
{
    auto& engine = controller.getEngine();
    // Empty text reads as 0 and brings back the stored time; 2000 is cut to 1440.
    int minutes = leqTimeEditor.getText().getIntValue();
    if (minutes <= 0)
    {
        leqTimeEditor.setText (juce::String (engine.getUserLeqTime()), false);
        return;
    }
    if (minutes > maximumPeriod)
    {
        minutes = maximumPeriod;
        leqTimeEditor.setText (juce::String (maximumPeriod), false);
        showBubbleMessage (leqTimeEditor, "Maximum period is 1440 mins (24 hours).", 5000);
    }
    // Return and the later loss of focus both lead here; the comparison keeps the second call from
    // setting the engine again.
    if (minutes != engine.getUserLeqTime())
    {
        engine.setUserLeqTime (minutes);
        table.refreshTypeItems();
    }
}
}
