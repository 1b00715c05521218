#pragma once

#include "traces/CColourSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The modal colour dialog ("Color Selection") that every colour-editing panel opens through
    openColourPicker: a CColourSelector with "Apply" (Return) and "Cancel". "Apply" hands the
    chosen colour to the listener; "Cancel", Escape and the close button end it without a word
    to the listener. The dialog deletes itself when it is dismissed. Message thread only. */
class CColorSelectorDlg : public juce::DialogWindow,
                          private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** "Apply" was pressed: read getSelectedColour() and the index from the dialog. */
        virtual void colourChosen (CColorSelectorDlg& dialog) = 0;
    };

    /** Builds the dialog showing the colour; openColourPicker shows it. */
    CColorSelectorDlg (Listener* listener, int index, juce::Colour colour);
    ~CColorSelectorDlg() override;

    /** The colour chosen with "Apply", else the starting colour. */
    juce::Colour getSelectedColour() const noexcept { return chosen; }
    /** The number given to openColourPicker (a caller's row, typically). */
    int getIndex() const noexcept { return index; }
    /** True after "Apply"; false after "Cancel" or closing. */
    bool wasApplied() const noexcept { return applied; }

    void closeButtonPressed() override;

private:
    void buttonClicked (juce::Button* button) override;

    juce::Colour chosen;
    bool applied = false;
    CColourSelector* selector = nullptr;   // owned by the content component
    Listener* listener;
    int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CColorSelectorDlg)
};

/** Opens the colour dialog for the colour and returns at once; the result comes through the
    listener, which must outlive the dialog. Centred on the listener when it is a component
    (and kept on top when its window is), else on the screen. */
void openColourPicker (CColorSelectorDlg::Listener* listener, int index, juce::Colour colour);
