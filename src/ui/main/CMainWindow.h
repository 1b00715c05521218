#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A main window of the application, titled with the product title.
    Closing it asks the application to quit. */
class CMainWindow : public juce::DocumentWindow
{
public:
    CMainWindow();
    ~CMainWindow() override;

    void closeButtonPressed() override;
};
