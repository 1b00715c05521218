#pragma once

#include "app/IModeledObject.h"
#include "ui/widgets/IIconFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Input Meters" window as the application sees it: a top-level window that shows,
    places and closes itself as its input-meters model says, and deletes itself when it
    closes (keep it by a safe pointer). */
class IInputMeterWindow : public juce::DocumentWindow, public IModeledObject
{
public:
    using juce::DocumentWindow::DocumentWindow;

    /** The factory of the strips' polarity icon. */
    virtual void setIconFactory (IIconFactory* factory) = 0;
};

/** A new input-meter window in the default look-and-feel's window colour, not yet visible;
    it shows itself once it is given an input-meters model that says visible. */
IInputMeterWindow* createInputMeterWindow();
