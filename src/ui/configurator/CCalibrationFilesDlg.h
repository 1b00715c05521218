#pragma once

#include "app/AlwaysOnTopSuspender.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** "Mic Correction Curves": the microphone correction curves of the library, with "Import"
    (a curve file chosen with the file chooser is copied into the curve folder; one the
    library cannot read shows "MicCurveImportFail"), "Delete" (after a question: the curve's
    file goes and the data manager re-applies the channels' curves, so channels that used it
    lose their correction) and "OK". The no-curve entry "None" is never listed. Changes are made
    at once; there is nothing to apply. While it is open no other window stays on top.
    Open it with showCalibrationFilesDialog. Message thread. */
class CCalibrationFilesDlg : public juce::DialogWindow,
                             private juce::Button::Listener,
                             private juce::ListBoxModel
{
public:
    CCalibrationFilesDlg();
    ~CCalibrationFilesDlg() override;

    /** Makes the controls, lists the curves and selects row 0. */
    void buildContent();
    /** The library's names without "None". */
    void refreshCurveList();

    void closeButtonPressed() override;

    const juce::StringArray& getNames() const noexcept { return names; }
    juce::ListBox& getList() noexcept { return list; }

private:
    void buttonClicked (juce::Button*) override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

    void importCurve();
    void deleteCurve (int row);

    juce::Component content;
    juce::ListBox list { "ListCurves", this };
    juce::TextButton importButton { "Import" }, deleteButton { "Delete" }, okButton { "OK" };
    juce::StringArray names;
    juce::Font font { 14.0f };
    AlwaysOnTopSuspender alwaysOnTopSuspender;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CCalibrationFilesDlg)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CCalibrationFilesDlg)
};

/** Opens "Mic Correction Curves" modally, centred on the screen, deleted when dismissed; the
    callback (may be null) runs then. */
void showCalibrationFilesDialog (juce::ModalComponentManager::Callback* callback = nullptr);

/** The folder the next import of a correction curve starts in: the folder of the last file
    chosen for import (whether it imported or not), for as long as the program runs. Every
    command that imports a correction curve shares it. Message thread. */
juce::File getMicCurveImportFolder();
void setMicCurveImportFolder (const juce::File& folder);

/** "Import Mic Correction Curve": a chooser for "*.crv;*.txt;*.csv" starting in the shared
    import folder; the chosen file goes into the correction-curve library ("MicCurveImportFail"
    when it cannot), then afterwards runs (on success only). Returns at once. */
void importMicCorrectionCurve (std::function<void()> afterwards = {});
