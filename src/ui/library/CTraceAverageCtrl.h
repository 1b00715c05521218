#pragma once

#include "app/ComponentEx.h"
#include "app/TimerProxy.h"
#include "traces/CColorSelectorDlg.h"
#include "ui/library/TraceFileTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ITrace;

/** The averaging panel (450 x 300), the content of the "Trace Average" dialog: the trace files
    to average (ticked in its table, or handed over by setFiles), the new trace's name and
    colour, and how the traces combine ("ChkDB"/"ChkPow" for spectra, "ChkCohWeighted" for
    transfer functions). OK loads the files, has the data manager average them and closes the
    dialog with 1; the loads made only for the average go again. Message thread only. */
class CTraceAverageCtrl : public ComponentEx,
                          private juce::Button::Listener,
                          private CColorSelectorDlg::Listener
{
public:
    static constexpr int spectrumMode = 1;

    /** mode 1 spectra, any other transfer functions */
    CTraceAverageCtrl (int mode, const juce::String& defaultName, juce::uint32 colour);
    ~CTraceAverageCtrl() override;

    /** Null once setFiles has removed the table. */
    ITraceFileTable* getTraceFileTable() const { return traceFileTable.get(); }
    /** Files chosen outside the panel: two or more replace the table by their count, one
        opens the table on its folder, ticked. Paths that are not files are dropped. */
    void setFiles (const juce::StringArray& paths);

    std::shared_ptr<ITrace> getAveragedTrace() const { return averagedTrace; }
    juce::String getTraceName() const;
    int getModalResult() const { return modalResult; }
    void makeAverage();

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void colourChosen (CColorSelectorDlg& dialog) override;
    void closeDialog (int result);
    void addLabel (const juce::String& text, juce::Rectangle<int> bounds, juce::Justification justification);
    juce::Component* findChild (const juce::String& name) const;
    bool toggleState (const juce::String& name) const;
    template <typename Control>
    Control* own (Control* control)
    {
        controls.add (control);
        return control;
    }

    using SelectFileProxy = TimerProxyWithParameter<ITraceFileTable, juce::File>;

    int mode;
    juce::String name;
    juce::uint32 colour;
    std::shared_ptr<ITrace> averagedTrace;
    int modalResult = 0;
    juce::StringArray preselectedFiles;
    std::unique_ptr<TraceFileTable> traceFileTable;
    std::unique_ptr<SelectFileProxy> selectFileProxy;
    juce::OwnedArray<juce::Component> controls;
};
