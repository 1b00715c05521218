#pragma once

#include "app/TimerProxy.h"
#include "ui/widgets/DirectionButton.h"
#include "ui/configurator/ConfigMeasurementSettings.h"
#include "ui/configurator/IMeasurementCreator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The measurements of one tab as a table ("group table"): kind, colour, name, device and
    channels, the transfer functions first, then (after a separator row when both are there)
    the spectra, each family in the tab's order. Two arrows move the selected measurement one
    place within its family; "Delete" removes the selected ones after a question; the four
    "New" buttons open the new-measurement dialog for the tab. A row selection is reported, a
    double click opens the measurement, and a second, slow click on a name edits it in place
    under the same name rules as every other name editor. Every change goes to the data
    manager at once. Shows nothing until a tab is set. Message thread. */
class ConfigMeasurementGroupTable : public juce::Component,
                                   private juce::Button::Listener,
                                   private juce::TableListBoxModel,
                                   private juce::TextEditor::Listener,
                                   private IMeasurementCreator::Listener,
                                   private ConfigMeasurementSettings::Listener
{
public:
    /** The "Measurement Config" page. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Measurements were added, deleted or renamed. */
        virtual void groupTableChanged() = 0;
        /** A measurement moved one place. */
        virtual void groupTableOrderChanged() = 0;
        virtual void groupTableMeasurementSelected (const juce::String& measurementId) = 0;
        /** A double click on the measurement's row. */
        virtual void groupTableMeasurementOpened (const juce::String& measurementId) = 0;
    };

    enum CommandId
    {
        newResponseCommand = 0x230F,        // Ctrl+T
        newSpectrumCommand = 0x230E,        // Ctrl+S
        newResponseAverageCommand = 0x2021,
        newSpectrumAverageCommand = 0x2020
    };
    enum ColumnId { typeColumn = 1, colourColumn, nameColumn, deviceColumn, measurementChannelColumn, referenceChannelColumn };

    static constexpr int editDelayMs = 400;
    static inline const juce::String listName { "group table" };
    static inline const juce::String deleteQuestion { "Are you sure you want to delete the selected measurements?" };

    ConfigMeasurementGroupTable();
    ~ConfigMeasurementGroupTable() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }
    /** The tab by its running number in the data manager; 0 shows nothing. */
    void setGroupNumber (int runningNumber);
    int getGroupNumber() const noexcept { return groupNumber; }

    /** Reads the tab again and repaints. */
    void refreshContent();
    juce::TableListBox& getList() noexcept { return list; }
    /** Selects the row (and so reports its measurement), -1 for none. */
    void selectRow (int row);

    /** The measurement id of the row; empty for the separator and past the end. */
    juce::String getMeasurementIdForRow (int row) const;
    /** The separator row, or -1 when the tab has no separator. */
    int getSeparatorRow() const noexcept;
    bool isEditingName() const noexcept { return nameEditor.isShowing(); }

    void resized() override;

private:
    /** What a row shows, read from the tab when the list asks for its rows. */
    struct Row
    {
        juce::String id, name;
        int kind = 0;
        juce::Colour colour;
        /** Measurement source, measurement channel, reference source, reference channel. */
        juce::StringArray inputs;
    };

    /** Paints the list's rows, then a black line at the right edge of every column but the last. */
    class LinedTableListBox : public juce::TableListBox
    {
    public:
        LinedTableListBox (const juce::String& name, juce::TableListBoxModel* model);
        void paint (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics& g) override;

    private:
        juce::Colour lineColour;
    };

    /** Tells a second, slow click on a name (edit after the delay) from a double click (open). */
    class MeasurementClickHandler
    {
    public:
        explicit MeasurementClickHandler (ConfigMeasurementGroupTable& owner) : table (owner) {}
        void singleClick (int row, int columnId);
        void doubleClick (int row);

    private:
        void editIfNotDoubleClicked();

        ConfigMeasurementGroupTable& table;
        int clickedRow = -1, doubleClickedRow = -1;
        std::unique_ptr<TimerProxy<MeasurementClickHandler>> editProxy;
    };

    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;

    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void measurementDialogClosed() override;
    void measurementSettingsChanged() override;

    void readRows();
    const Row* getRow (int row) const;
    void updateButtons();
    void moveSelected (bool up);
    void confirmDelete();
    void deleteMeasurements (const juce::StringArray& ids);
    void createMeasurement (int commandId);
    void beginNameEdit (int row);
    void endNameEdit();
    void notifyChanged();

    LinedTableListBox list;
    DirectionButton downButton { DirectionButton::down }, upButton { DirectionButton::up };
    juce::TextButton deleteButton { "Delete" };
    juce::TextButton newResponseButton { "New TF Measurement" }, newSpectrumButton { "New Spectrum Measurement" },
        newResponseAverageButton { "New TF Average" }, newSpectrumAverageButton { "New Spectrum Average" };
    juce::TextEditor nameEditor { "TxtMeasName" };
    juce::String editedId;
    int groupNumber = 0;
    Listener* listener = nullptr;
    int previousRow = -1;
    bool adjustingSelection = false;
    std::vector<Row> rows;
    int transferFunctionCount = 0;
    MeasurementClickHandler clickHandler { *this };

    JUCE_DECLARE_NON_COPYABLE (ConfigMeasurementGroupTable)
};
