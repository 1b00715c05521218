#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class IColorSchemeController;

/** The list of colour schemes on the Skin page, in the controller's order: the selected row
    light blue, the others white, names in black. Tells one listener when the selection
    changes. */
class SchemeListBox : public juce::ListBox,
                      private juce::ListBoxModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void schemeSelectionChanged() = 0;
    };

    SchemeListBox (IColorSchemeController& controller, Listener& listener);

    /** The selected scheme's name; empty when no row is selected. */
    juce::String getSelectedSchemeName() const;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    IColorSchemeController& schemes;
    Listener& listener;
};
