#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class IDataModel;
class VantorMenuBarModel;

/** A main window of the application, titled with the product title.
    Closing it asks the application to quit.

    Until the live view with its trace control panels is built, the window's client area
    stands in for it: an empty graph area and, on the right, the data bar with the spectrum
    data library over the trace library of the model tree it is given. */
class CMainWindow : public juce::DocumentWindow
{
public:
    /** models: the application's model tree (none: no data bar); commands: the application's
        command manager, whose commands the menu bar offers (none: no menu bar). */
    explicit CMainWindow (IDataModel* models = nullptr, juce::ApplicationCommandManager* commands = nullptr);
    ~CMainWindow() override;

    void closeButtonPressed() override;

private:
    std::unique_ptr<VantorMenuBarModel> menuBar;
};
