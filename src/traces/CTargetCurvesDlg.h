#pragma once

#include "traces/CColorF.h"
#include "traces/CColorSelectorDlg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The modal dialog "Target Curves": the curves of TargetCurveLibrary in the table
    "ListCurves" (Show, Color, Size, Name), where the user switches each curve on or off,
    picks its colour and line width, imports curve files and deletes curves.

    The table edits the dialog's own copy of the settings; "Apply" and "OK" write them into
    the library's curves (which the graph views share, so they show them at their next frame)
    and into the curve files, with one alert naming the curves whose file could not be
    written. "Import" and a confirmed "Delete" act on the library at once and reload the
    rows. Show it with showTargetCurvesDialog(); it deletes itself when dismissed. Message
    thread only. */
class CTargetCurvesDlg : public juce::DialogWindow,
                         private juce::Button::Listener,
                         private juce::TableListBoxModel,
                         private juce::ComboBox::Listener,
                         private CColorSelectorDlg::Listener
{
public:
    enum Column { showColumn = 1, colourColumn, sizeColumn, nameColumn };

    CTargetCurvesDlg();
    ~CTargetCurvesDlg() override;

    void closeButtonPressed() override;

    juce::TableListBox& getTable() noexcept { return *table; }
    /** The rows with a curve: names, and the dialog's copies of their settings. */
    const juce::StringArray& getNames() const noexcept { return names; }
    bool isShownAt (int row) const { return row >= 0 && row < (int) shown.size() && shown[(size_t) row]; }
    int getLineWidthAt (int row) const { return row >= 0 && row < (int) lineWidths.size() ? lineWidths[(size_t) row] : 0; }
    CColorF getColourAt (int row) const { return row >= 0 && row < (int) colours.size() ? colours[(size_t) row] : CColorF(); }
    int getSelectedRow() const noexcept { return currentRow; }

    static constexpr int contentWidth = 350, contentHeight = 375, headerHeight = 26;

private:
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void colourChosen (CColorSelectorDlg& dialog) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void cellClicked (int row, int column, const juce::MouseEvent& event) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void loadRows();
    void apply();
    void deleteSelected();
    void close();

    juce::TableListBox* table = nullptr;   // owned by the content component
    juce::Font font { 14.0f };
    int previousRow = 0, currentRow = -1;
    juce::StringArray names;
    std::vector<bool> shown;
    std::vector<CColorF> colours;
    std::vector<int> lineWidths;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CTargetCurvesDlg)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CTargetCurvesDlg)
};

/** Opens "Target Curves" centred on the screen, modal, and returns at once. */
CTargetCurvesDlg* showTargetCurvesDialog();

/** Asks for curve files ("Import Target Curve", "*.crv;*.txt;", one or more) and imports each
    into TargetCurveLibrary. When one imported, the view "ActiveView" of every graph gets the
    library's curves again; when one failed, one alert "TargetCurveImportFail". afterwards
    runs at the end, also when the user cancelled. Returns at once. */
void importTargetCurve (std::function<void()> afterwards = {});
