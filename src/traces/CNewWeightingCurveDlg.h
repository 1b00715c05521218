#pragma once

#include "traces/ITrace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The modal dialog "New Weighting Curve": asks for a name and stores a captured
    transfer-function trace as a new curve of WeightingCurveLibrary.

    The name, trimmed, must be new to the library (ignoring case) and a plain file name (no
    separator, not "." or "..", no control character), else "WeightingInvalidName" is shown
    and the dialog stays open with "TxtName" focused and its text selected; nothing is
    written then. A failed export shows "WeightingTraceExportFail" and closes the dialog;
    Escape, from the name or the window, closes it storing nothing.
    Show it with showNewWeightingCurveDialog(); it deletes itself when dismissed. Message
    thread only. */
class CNewWeightingCurveDlg : public juce::DialogWindow,
                              private juce::Button::Listener,
                              private juce::TextEditor::Listener,
                              private juce::Timer
{
public:
    explicit CNewWeightingCurveDlg (std::shared_ptr<ITrace> trace);
    ~CNewWeightingCurveDlg() override;

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;
    void parentHierarchyChanged() override;
    void focusGained (juce::Component::FocusChangeType cause) override;

    juce::TextEditor& getNameEditor() noexcept { return *nameEditor; }

    static constexpr int contentWidth = 275, contentHeight = 75, focusDelayMs = 100;

private:
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void timerCallback() override;

    void submit();
    void close();

    std::shared_ptr<ITrace> trace;
    juce::TextEditor* nameEditor = nullptr;   // owned by the content component

    JUCE_DECLARE_WEAK_REFERENCEABLE (CNewWeightingCurveDlg)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CNewWeightingCurveDlg)
};

/** Opens "New Weighting Curve" for the trace, centred on the screen, modal; returns at once. */
CNewWeightingCurveDlg* showNewWeightingCurveDialog (std::shared_ptr<ITrace> trace);
