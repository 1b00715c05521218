#pragma once

#include "app/IModeledObject.h"
#include "engine/CImpulseAnalysisDataSet.h"
#include "engine/CSpeechTransmissionIndex.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class CImpulseAnalysis;
class CImpulseSTIDlg;

/** "All Bands": the room-acoustics metrics of an impulse analysis, one table row per analysed
    band (broadband, octaves, third-octaves) with RT60, EDT, D/R, C10, C35, C50 and C80, and the
    single figures %Alcons (S) and (L), bass ratio, T Low, T Mid, STI, STIPA(IR) and CIS. The
    table sorts by any column; "Save" writes the metrics as tab-separated text (CRLF lines,
    numbers with a dot in any locale) to a ".csv" file, "Copy" puts the same text on the
    clipboard, "Detail" opens "STI Detail" modally. While shown it polls the analysis every
    100 ms and refreshes when a newer result is there.

    Use (the impulse view): make it over the view's analysis, attach the view's trace-directory
    model (handed on to "STI Detail"), setImpulseName, then showDialog; later requests only
    bring it to the front. It deletes itself when closed (title bar, Escape, "OK"): watch it
    with a SafePointer or a ComponentListener. Message thread only; the analysis must outlive
    it: its owner deletes the window first, which deletes an open "STI Detail" too. */
class CImpulseAllBandsDlg : public juce::DialogWindow,
                            public IModeledObject,
                            private juce::Button::Listener,
                            private juce::TableListBoxModel,
                            private juce::Timer
{
public:
    explicit CImpulseAllBandsDlg (CImpulseAnalysis* analysis);
    ~CImpulseAllBandsDlg() override;

    /** The impulse trace's name; it names the file "Save" proposes. */
    void setImpulseName (const juce::String& name) { impulseName = name; }
    /** Builds the content, centres and shows the window in front, starts the poll; from now on
        closing deletes it. */
    bool showDialog();
    /** Hides the window and, once it has been shown, deletes it. */
    void closeButtonPressed() override;

    /** The export text of the analysis's figures now and the rows in the table's order. */
    juce::String buildExportText();
    /** Asks for a file ("IRAnalysis"/"LastPath" and the impulse name to start) and writes it. */
    void saveAsCsv();
    /** Writes the export text to the file, ".csv" added when its name lacks it (any case),
        through a temporary file that then replaces the target. False, with an alert, when the
        write fails. */
    bool writeCsv (const juce::File& chosen);
    void copyToClipboard();
    void openStiDetail();

    /** The figures an export is made of, as the analysis holds them (0 when missing); the
        levels are the acoustic levels when they are on with a positive offset, else zeros. */
    struct Figures
    {
        double alconsS = 0.0, alconsL = 0.0, bassRatio = 0.0, tLow = 0.0, tMid = 0.0;
        double sti = 0.0, stipa = 0.0, cis = 0.0;
        std::vector<StiBandRecord> stiBands, stipaBands;
        float levelOffset = 0.0f;
        std::vector<float> eq, noise;
    };
    static Figures readFigures (CImpulseAnalysis& analysis);
    /** The export text: figures, octave table, levels, then one line per row in order. */
    static juce::String formatExportText (const Figures& figures, const std::vector<CImpulseAnalysisDataSet>& rows,
                                          const juce::String& date);
    /** "125Hz", "1kHz", "31.5Hz", "12.5kHz". */
    static juce::String formatExportFrequency (float hz);
    /** The table's form: "125 Hz", "1 kHz", "1.25 kHz". */
    static juce::String formatBandFrequency (float hz);

    /** What the table shows in a cell (empty for blank rows). */
    juce::String getCellText (int row, int columnId) const;
    int getBandRowCount() const noexcept { return (int) rows.size(); }
    int getSelectedRow() const noexcept { return currentRow; }

    static inline const juce::String windowTitle { "All Bands" };
    /** The "Band" cell of the broadband row (the export leaves it empty). */
    static inline const juce::String broadbandName { "Broadband" };
    enum Column { filterColumn = 1, bandColumn, rt60Column, edtColumn, drColumn, c10Column, c35Column, c50Column, c80Column };

private:
    void buildContent();
    void refreshValues();
    void sortRows (int columnId, bool forwards);
    juce::int64 newestResultStamp() const;
    static int compareRows (const CImpulseAnalysisDataSet& a, const CImpulseAnalysisDataSet& b, int key);

    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void sortOrderChanged (int columnId, bool forwards) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;

    CImpulseAnalysis* const analysis;
    std::vector<CImpulseAnalysisDataSet> rows;   // copies of the analysis's sets, in table order
    int currentRow = -1, previousRow = -1;
    juce::int64 lastResultSeen = 0;
    juce::String impulseName;
    const juce::Font font;
    bool keepOnClose = true;   // until shown, closing only hides
    juce::Component::SafePointer<CImpulseSTIDlg> detail;   // the open "STI Detail", which reads the same analysis

    juce::Component content;
    juce::TableListBox table;
    juce::TextEditor cisEditor, stiEditor, stipaEditor, bassRatioEditor, tLowEditor, tMidEditor, alconsSEditor, alconsLEditor;
    juce::Label cisLabel, stiLabel, stipaLabel, bassRatioLabel, tLowLabel, tMidLabel, alconsSLabel, alconsLLabel;
    juce::TextButton detailButton { "Detail" }, saveButton { "Save" }, copyButton { "Copy" }, okButton { "OK" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CImpulseAllBandsDlg)
};
