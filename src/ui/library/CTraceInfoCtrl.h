#pragma once

#include "traces/CColorSelectorDlg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CTraceInfo;
class ITrace;

/** The trace information sheet (340 x 460), the content of the "Trace Info" dialog: the
    header of the trace's file as read-only text, and the trace's name, comment, colour, dB
    offset, weighting curve, preferred plot and (transfer functions) inverted flag to edit;
    "Save As", "Export to ASCII", "Copy to ASCII", "OK" and "Apply". Applied edits go into the
    trace object, which is then written back to its own file. Controls are found by component
    name ("TxtName", "TxtComment", "BtnColor", "TxtOffset", "CboWeight", "SpnPlot",
    "ChkInvert"). Message thread only. */
class CTraceInfoCtrl : public juce::Component,
                       private juce::Button::Listener,
                       private CColorSelectorDlg::Listener
{
public:
    /** Checks a new trace name; shows its own reason for a refusal. */
    class NameValidator
    {
    public:
        virtual ~NameValidator() = default;
        virtual bool validate (juce::Component& editor, const juce::String& name) = 0;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Any applied change (not only the name). */
        virtual void traceNameChanged (std::shared_ptr<ITrace> trace) = 0;
        /** "Copy to ASCII". */
        virtual void copyAsTextRequested (std::shared_ptr<ITrace> trace) = 0;
        /** "Export to ASCII". */
        virtual void exportRequested (std::shared_ptr<ITrace> trace) = 0;
    };

    static constexpr int panelWidth = 340, panelHeight = 460;

    explicit CTraceInfoCtrl (std::shared_ptr<ITrace> trace);
    ~CTraceInfoCtrl() override;

    void setNameValidator (std::unique_ptr<NameValidator> validator) { nameValidator = std::move (validator); }
    void setListener (Listener* newListener) { listener = newListener; }
    /** Plot, weighting, dB offset and inverted can be changed only in an editable sheet. */
    void setEditable (bool editable);

    /** Applies the edits to the trace and writes it to its file; false only when the name was
        refused (the other edits still apply). */
    bool apply();
    /** Writes the trace to a file the user chooses; the trace keeps its own file path. */
    void saveAs();

    /** The header text of a trace file's record: English month names, "am"/"pm", numbers
        with a dot, whatever the locale. kind is the trace's kind flag. */
    static juce::String makeHeaderText (const CTraceInfo& info, int kind, float calibrationOffset);
    /** "15 Dec 2026 3:04:05pm" in local time. */
    static juce::String formatCaptureTime (juce::int64 milliseconds);

    std::shared_ptr<ITrace> getTrace() const { return trace; }

private:
    void buttonClicked (juce::Button* button) override;
    void colourChosen (CColorSelectorDlg& dialog) override;
    void addLabelled (const juce::String& text, juce::Component& control, juce::Rectangle<int> bounds);
    juce::Colour traceColour() const;
    void setColourButton (juce::Colour colour);

    std::shared_ptr<ITrace> trace;
    std::unique_ptr<NameValidator> nameValidator;
    Listener* listener = nullptr;
    bool isTransferFunction = false;

    juce::TextEditor header;
    juce::TextEditor nameEditor { "TxtName" }, commentEditor { "TxtComment" }, offsetEditor { "TxtOffset" };
    juce::DrawableButton colourButton { "BtnColor", juce::DrawableButton::ImageFitted };
    juce::ComboBox weightBox { "CboWeight" };
    juce::Slider plotSlider { "SpnPlot" };
    juce::ToggleButton invertToggle { "" };
    juce::TextButton saveAsButton { "Save As" }, exportButton { "Export to ASCII" }, copyButton { "Copy to ASCII" },
                     okButton { "OK" }, applyButton { "Apply" };
    juce::OwnedArray<juce::Label> labels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CTraceInfoCtrl)
};
