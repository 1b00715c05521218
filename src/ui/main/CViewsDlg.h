#pragma once

#include "ui/main/CViewMgr.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ViewAdjuster;

/** "User Views": the nine user presets of the view manager in a table ("ListMics": "Slot",
    "Name", an empty slot reads "--Empty--") with Capture (the window's layout into the
    selected slot, only while it shows a standard layout), Apply, Delete, Rename (through
    "New View"), Up and Down (exchange with the slot above or below, within slots 1-9) and OK.
    It follows every change of the presets while it is open. Modal, deleted when dismissed;
    message thread. */
class CViewsDlg : public juce::DialogWindow,
                  public CViewMgr::Listener,
                  private juce::TableListBoxModel
{
public:
    static constexpr int contentWidth = 350, contentHeight = 280, headerHeight = 26, slotColumnWidth = 40;
    enum ColumnId : int { slotColumn = 1, nameColumn = 2 };

    /** Opens the dialog for that window, centred on it, and returns at once. */
    static CViewsDlg* show (ViewAdjuster& adjuster, juce::Component* centreOn = nullptr);

    explicit CViewsDlg (ViewAdjuster& adjuster);
    ~CViewsDlg() override;

    void viewsChanged() override;
    void closeButtonPressed() override;

    /** The buttons' actions on the selected row (nothing without one). */
    void captureSelected();
    void applySelected();
    void deleteSelected();
    void renameSelected();
    void moveSelected (int direction);

    juce::TableListBox& getTable();

private:
    class Content;

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    int getSelectedRow();

    ViewAdjuster& adjuster;
    Content* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CViewsDlg)
};
