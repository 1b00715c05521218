#pragma once

#include "app/IModeledObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class CImpulseAnalysis;
class CTraceSpectrum;

/** "STI Detail": the modulation transfer index per octave (125 Hz to 8 kHz) behind the STI and
    the STIPA of an impulse analysis, the STI, STIPA(IR) and CIS with their grades and ratings,
    and the corrections for real acoustic conditions: the speech level's signal calibration
    offset, an equalisation level and a background-noise level per octave (the noise may be
    imported from a spectrum trace). Apply and OK hand them to the analysis, which recomputes
    the STI; nothing reaches it before.

    Use (what the "All Bands" dialog does): make it over the analysis, setModal (true), attach
    the impulse view's trace-directory model (its property 2, the spectrum session folder,
    starts "Import Noise"), buildContent, centre it and enter its modal state with delete on
    dismiss. Message thread only; the analysis must outlive it.

    When the analysis is busy (a capture holds it), Apply changes nothing, says so and keeps
    every edit, so that a calibration offset is never lost. */
class CImpulseSTIDlg : public juce::DialogWindow,
                       public IModeledObject,
                       private juce::Button::Listener,
                       private juce::TableListBoxModel,
                       private juce::TextEditor::Listener
{
public:
    explicit CImpulseSTIDlg (CImpulseAnalysis* analysis);
    ~CImpulseSTIDlg() override;

    /** Set by the opener: closing then leaves the modal state, else it deletes the window. */
    void setModal (bool isModal) noexcept { modal = isModal; }
    /** Builds the controls, takes the flag and the offset from the analysis, shows its values. */
    void buildContent();

    /** Hands the flag, the offset and the levels to the analysis. False, with an alert and
        nothing changed, when the offset or the noise levels are not valid with acoustic levels
        on, or when the analysis is busy. */
    bool apply();
    /** Title-bar close, Escape and "Cancel": nothing is applied. */
    void closeButtonPressed() override;

    /** The dialog's working levels (dB, index 0 is 125 Hz); fewer than seven after an import
        of a spectrum that ends below one of the octaves. */
    const std::vector<float>& getNoiseLevels() const noexcept { return noise; }
    const std::vector<float>& getEqLevels() const noexcept { return eq; }

    /** What the table draws in a cell: the row names and the modulation transfer indices
        ("%.3f"); the level rows' cells are editors, which this does not cover. */
    juce::String getCellText (int row, int columnId) const;

    /** The noise levels of "Import Noise" from that file: a spectrum trace's octave-band
        levels (dB plus the trace's calibration offset) at each STI octave it reaches. False,
        with the levels unchanged, for any other file or a failed read. */
    bool importNoiseFrom (const juce::File& traceFile);
    /** Each STI octave's level in the spectrum's octave bands, in order, stopping at the first
        octave the spectrum does not reach. */
    static std::vector<float> octaveLevels (CTraceSpectrum& spectrum);

    static inline const juce::String windowTitle { "STI Detail" };
    static inline const juce::String busyText { "The impulse analysis is busy. Please apply again." };
    enum Row { mtiRow = 0, mtipaRow, eqRow, noiseRow, rowCount };
    static constexpr int valueColumnId = 8;

private:
    void refreshValues();
    void setAcousticEnabled (bool enabled);
    void setOffsetText();
    void showAnalysisOffset();
    float parseOffset() const;
    void importNoise();
    void clearNoise();
    void refreshTable();
    void storeCell (juce::TextEditor& cell);
    std::vector<float>& levelsOfRow (int row) { return row == eqRow ? eq : noise; }
    static juce::String fixed2 (double value);
    void alert (const juce::String& key);

    void buttonClicked (juce::Button* button) override;
    int getNumRows() override { return rowCount; }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    CImpulseAnalysis* const analysis;
    bool modal = false;
    bool acousticLevels = false;
    std::vector<float> eq, noise;
    std::array<double, 7> mti {}, mtipa {};   // per STI octave, as last read from the analysis
    int currentRow = -1;
    const juce::Font font;

    juce::Component content;
    juce::TableListBox table;
    juce::TextEditor cisEditor, stiEditor, stipaEditor, offsetEditor;
    juce::Label cisLabel, stiLabel, stipaLabel, offsetLabel, cisRating, stiRating, stipaRating, enabledLabel;
    juce::GroupComponent group;
    juce::ToggleButton acousticToggle;
    juce::TextButton clearEqButton { "Clear EQ" }, clearNoiseButton { "Clear Noise" }, importNoiseButton { "Import Noise" };
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" }, applyButton { "Apply" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CImpulseSTIDlg)
};
