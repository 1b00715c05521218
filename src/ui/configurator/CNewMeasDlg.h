#pragma once

#include "app/AlwaysOnTopSuspender.h"
#include "ui/configurator/ContributorsListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MeasurementHandler;

/** The modal dialog that creates a measurement in a tab. Kind 0 "New Spectrum Measurement"
    (a device and a channel), 1 "New TF Measurement" (a measurement and a reference channel;
    with "MultiDevice" also a reference device), 2 and 3 "New Measurement Average" (spectrum
    or transfer-function average: how to combine, and the tab's live measurements of that
    kind to tick as contributors); any other kind has only the name.

    The name must be free in the tab (ignoring case, trimmed). For kinds 0 and 1 the name
    field offers the other tabs' measurements of the kind; picking one locks the inputs to
    that measurement's, so the new one becomes its namesake. A transfer function needs two
    different inputs; across two devices a notice is shown first. When the user accepts
    ("OK", Return in the name, Ctrl+Shift+Return to keep the dialog open), the listener
    hears newMeasurementAccepted, reads the accessors, creates the measurement and ends the
    dialog unless it is to stay open; the form is then offered fresh. The last devices and
    channels picked are remembered for every later dialog of this run. Message thread. */
class CNewMeasDlg : public juce::DialogWindow,
                    private juce::Button::Listener,
                    private juce::ComboBox::Listener,
                    private juce::TextEditor::Listener,
                    private ContributorsListBox::Listener,
                    private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user accepted; the accessors hold the answers. */
        virtual void newMeasurementAccepted (CNewMeasDlg& dialog) = 0;
    };

    /** Builds the form of that kind for the tab; the listener is set when it is shown. */
    CNewMeasDlg (int kind, const juce::String& tabName);
    ~CNewMeasDlg() override;

    /** Not owned; it must outlive the dialog (the modal callback that is the listener does). */
    void setListener (Listener* newListener) noexcept { listener = newListener; }

    int getKind() const noexcept { return kind; }
    const juce::String& getTabName() const noexcept { return tabName; }
    /** The accepted name, trimmed. */
    const juce::String& getMeasurementName() const noexcept { return answers.measurementName; }
    /** A name proposed before the user typed; this form proposes none (the name is required). */
    const juce::String& getProposedName() const noexcept { return answers.proposedName; }
    /** Source names of the data manager. */
    const juce::String& getMeasurementDevice() const noexcept { return answers.measurementDevice; }
    const juce::String& getReferenceDevice() const noexcept { return answers.referenceDevice; }
    const juce::String& getMeasurementChannel() const noexcept { return answers.measurementChannel; }
    const juce::String& getReferenceChannel() const noexcept { return answers.referenceChannel; }
    /** The ticked contributors, from the last row to the first (averages only). */
    const juce::StringArray& getSelectedContributors() const noexcept { return answers.contributors; }
    /** The colour of the other tab's measurement picked as namesake; transparent black when
        none was picked. */
    juce::Colour getExistingMeasurementColour() const noexcept { return answers.existingColour; }
    bool isAverageAsPower() const noexcept { return answers.averageAsPower; }
    bool isCoherenceWeighted() const noexcept { return answers.coherenceWeighted; }
    /** Accepted with Ctrl+Shift+Return: the dialog stays for the next measurement. */
    bool isKeepOpen() const noexcept { return answers.keepOpen; }
    bool isAccepted() const noexcept { return accepted; }

    /** The checks and the hand-over described with the class; kept open, the dialog offers a
        fresh form for the next measurement instead of closing. */
    void accept (bool keepOpen = false);
    /** The name field takes the keyboard focus (a combo box opens its editor). */
    void focusNameField();

    /** The form's control of that component name, or null. */
    juce::Component* findControl (const juce::String& name) const;

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void visibilityChanged() override;
    void focusGained (FocusChangeType cause) override;

    static inline const juce::String notUniqueText {
        "The measurement name must be unique for this tab.  Please specify a unique name for this measurement." };

    /** The remembered last choices of every dialog (tests reset them). */
    static void forgetLastChoices();

protected:
    /** What the user accepted. */
    struct Answers
    {
        juce::String measurementName, proposedName;
        juce::String measurementDevice, referenceDevice, measurementChannel, referenceChannel;
        juce::StringArray contributors;
        juce::Colour existingColour;
        bool averageAsPower = true, coherenceWeighted = true, keepOpen = false;
    };
    Answers answers;

private:
    class Content;

    void buildContent();
    void clearContent();
    void updateChannelLists();
    /** Step after the checks: hand over to the listener. */
    void finishAccept();
    void showDeviceWarning (const juce::String& key);
    void nameComboChanged();
    /** Puts a typed character into the name field when no control of the form has the focus. */
    bool typeIntoNameField (const juce::KeyPress& key);
    void handleAsyncUpdate() override;

    juce::String readNameField() const;
    juce::String readMeasurementDevice() const;
    juce::String readReferenceDevice() const;
    juce::String readMeasurementChannel() const;
    juce::String readReferenceChannel() const;
    juce::String readText (const juce::String& name) const;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void contributorTicked (const juce::String& name) override;
    void contributorUnticked (const juce::String& name) override;
    /** Enables the rows of the tab's live measurements, all or those of that FFT size. */
    void enableContributorRows (int onlyFftSize);

    const int kind;
    const juce::String tabName;
    bool accepted = false;
    Listener* listener = nullptr;
    ContributorsListBox* contributors = nullptr;   // owned by the content
    AlwaysOnTopSuspender alwaysOnTopSuspender;

    /** One-shot 1 ms steps once the dialog is on the screen. */
    struct Step : public juce::Timer
    {
        explicit Step (std::function<void()> action) : run (std::move (action)) {}
        void timerCallback() override { stopTimer(); run(); }
        std::function<void()> run;
    };
    Step modalComponentRaiser, preparation;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CNewMeasDlg)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CNewMeasDlg)
};

/** Opens the dialog of that kind for the tab, centred on the listener when it is a component
    (else on the screen), modal without blocking, deleted when dismissed; the callback (may
    be the listener) hears when it goes, whatever the answer. Returns the dialog. */
CNewMeasDlg* openNewMeasurementDialog (int kind, CNewMeasDlg::Listener* listener,
                                       juce::ModalComponentManager::Callback* callback, const juce::String& tabName);

/** The dialog of that kind for the tab with the measurement creator's handler as its listener
    and modal callback (deleted when the dialog goes); returns at once. */
void showNewMeasurementDialog (int kind, MeasurementHandler* handler, const juce::String& tabName);
