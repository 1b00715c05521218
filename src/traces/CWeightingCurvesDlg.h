#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The modal dialog "Custom Weighting Curves": the user's curves of WeightingCurveLibrary,
    each followed by its inverted twin, in the list "ListCurves", with "Import" and "Delete".
    The built-in curves ("None", A, B, C, X) are never listed and cannot be deleted here.

    It acts on the library at once and holds no pending edits. Deleting either row of a curve
    deletes the curve, its twin and its file; the data manager then looks its weighting curves
    up again, so that the curve applies nowhere. Show it with showWeightingCurvesDialog(); it
    deletes itself when dismissed. Message thread only. */
class CWeightingCurvesDlg : public juce::DialogWindow,
                            private juce::Button::Listener,
                            private juce::ListBoxModel
{
public:
    CWeightingCurvesDlg();
    ~CWeightingCurvesDlg() override;

    void closeButtonPressed() override;

    juce::ListBox& getList() noexcept { return *list; }
    const juce::StringArray& getNames() const noexcept { return names; }

    static constexpr int contentWidth = 260, contentHeight = 300;

private:
    void buttonClicked (juce::Button* button) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void loadList();
    void deleteSelected();

    juce::ListBox* list = nullptr;   // owned by the content component
    juce::StringArray names;
    juce::Font font { 14.0f };
    int selectedRow = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CWeightingCurvesDlg)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CWeightingCurvesDlg)
};

/** Opens "Custom Weighting Curves" centred on the screen, modal; returns at once. */
CWeightingCurvesDlg* showWeightingCurvesDialog();

/** Asks for one curve file ("Import Weighting Curve", "*.crv;*.txt;*.csv", starting in the
    folder of the last import of this run) and imports it into WeightingCurveLibrary; a
    failure shows "WeightingImportFail". afterwards runs when a file was chosen: at once after
    a success, when the alert closes after a failure. Returns at once. */
void importWeightingCurve (std::function<void()> afterwards = {});
