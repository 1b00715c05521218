#pragma once

#include "app/IInputMetersModel.h"
#include "ui/audio/IInputMeterWindow.h"
#include "ui/audio/MeterArrayViewport.h"

/** The "Input Meters" window: the meter array in a viewport, on the display where the
    input-meters model places it.

    It keeps no settings of its own: it shows itself when its model says visible (with no
    strip to show it sets the model hidden instead), takes the orientation from the model, and
    writes its position and the first strip's size back on every move and resize. It closes
    (and deletes itself) by its close button, when the model says hidden, or when no strip is
    left. Sizes follow the strips' nominal 100 x 200 (upright) or 300 x 100 (lying), cut to
    the display's area with a scroll bar. Integer arithmetic, as the sizes are stored. Message
    thread. */
class InputMeterWindow : public IInputMeterWindow, private IDataModel::Listener
{
public:
    explicit InputMeterWindow (juce::Colour background);
    ~InputMeterWindow() override;

    void setIconFactory (IIconFactory* factory) override;
    /** Takes only an input-meters model; answers its current state at once. */
    void setModel (IDataModel* newModel) override;

    MeterArrayComponent& getArray() noexcept { return array; }
    MeterArrayViewport& getViewport() noexcept { return viewport; }

    void closeButtonPressed() override;
    void moved() override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void lookAndFeelChanged() override;

private:
    void modelChanged (IDataModel* model) override;
    IInputMetersModel* inputMeters() const;

    /** The minimum size: the array's preferred size plus the borders, within the maximum. */
    void updateMinimumSize();
    void placeAndShow();
    void applyOrientation();
    /** Cuts a window of (w, h) at (x, y) to the display area, as its orientation allows. */
    void fitToArea (juce::Rectangle<int> area, int& x, int& y, int& w, int& h);
    void setBoundsStretchingBottomRight (juce::Rectangle<int> bounds);
    void contentSizeChanged();
    /** Leaves the model, sets it hidden and deletes the window. */
    void close();

    MeterArrayViewport viewport;
    MeterArrayComponent array;
    bool resizing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputMeterWindow)
};
