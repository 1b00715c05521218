#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MeasurementHandler;

/** The new-measurement dialog: kind 0 spectrum, 1 transfer function (or input pair), 2 spectrum
    average, 3 transfer-function average, for one tab.

    The seam with the measurement creator: the dialog collects the answers below and, when the
    user accepts, calls its listener's newMeasurementAccepted with itself; the listener creates
    from the accessors and ends the dialog (exitModalState (1)) unless isKeepOpen. The same
    object is the dialog's modal callback, deleted when the dialog is dismissed.

    Only this seam exists yet: showNewMeasurementDialog says "Feature not available." instead of
    showing a form. Tests stand in for the form by filling the answers. */
class CNewMeasDlg : public juce::DialogWindow
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void newMeasurementAccepted (CNewMeasDlg& dialog) = 0;
    };

    CNewMeasDlg (int kind, const juce::String& tabName);

    int getKind() const noexcept { return kind; }
    const juce::String& getTabName() const noexcept { return tabName; }
    /** The name the user accepted, trimmed; may be empty. */
    const juce::String& getMeasurementName() const noexcept { return answers.measurementName; }
    /** The name the dialog proposed before the user typed; used when the name box is empty. */
    const juce::String& getProposedName() const noexcept { return answers.proposedName; }
    /** Source names of the data manager. */
    const juce::String& getMeasurementDevice() const noexcept { return answers.measurementDevice; }
    const juce::String& getReferenceDevice() const noexcept { return answers.referenceDevice; }
    const juce::String& getMeasurementChannel() const noexcept { return answers.measurementChannel; }
    const juce::String& getReferenceChannel() const noexcept { return answers.referenceChannel; }
    /** The ticked contributors' names (averages only). */
    const juce::StringArray& getSelectedContributors() const noexcept { return answers.contributors; }
    bool isAverageAsPower() const noexcept { return answers.averageAsPower; }
    bool isCoherenceWeighted() const noexcept { return answers.coherenceWeighted; }
    /** Accepted with Ctrl+Shift+Return: the dialog stays for the next measurement. */
    bool isKeepOpen() const noexcept { return answers.keepOpen; }

    void closeButtonPressed() override { exitModalState (1); }

protected:
    struct Answers
    {
        juce::String measurementName, proposedName;
        juce::String measurementDevice, referenceDevice, measurementChannel, referenceChannel;
        juce::StringArray contributors;
        bool averageAsPower = true, coherenceWeighted = true, keepOpen = false;
    };
    Answers answers;

private:
    const int kind;
    const juce::String tabName;
};

/** Opens the dialog of that kind for the tab, modal without blocking, with the handler as its
    listener and modal callback (deleted when the dialog is dismissed); returns at once. */
void showNewMeasurementDialog (int kind, MeasurementHandler* handler, const juce::String& tabName);
