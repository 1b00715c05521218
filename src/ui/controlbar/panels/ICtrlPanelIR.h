#pragma once

#include "ui/widgets/ConfigurableComponent.h"

/** The impulse control panel as the impulse-response view drives it: the capture settings
    the view reads when a capture starts, the band whose metrics it shows, the status line
    and the lock-out of the controls while a capture runs. The view owns the panel as a
    child (component name "CtrlPanel") and listens to its configuration requests; the panel
    calls the view back through its Owner. Message thread, except setStatusText. */
class ICtrlPanelIR : public ConfigurableComponent
{
public:
    /** The impulse-response view that owns the panel; not owned by it. Message thread. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /** Starts a capture of the source measurement; an error text (localised) when it
            could not start, empty on success. */
        virtual juce::String startCapture() = 0;
        virtual void stopCapture() = 0;
        /** Starts recording the source measurement's measurement channel; an error text
            (localised) when it could not start, empty on success. */
        virtual juce::String startRecording() = 0;
        /** Ends the recording and analyses what was recorded. */
        virtual void stopRecording() = 0;
        /** Single capture (false) or repeating until stopped (true). */
        virtual void setContinuous (bool continuous) = 0;
        /** The "FFT" choice changed: the master plot shows the new capture length. */
        virtual void setFFTSize() = 0;
        /** The "Filters" or "Band" choice changed: the view reads getSelectedBandCentre and
            getSelectedFilterFraction and shows that band. */
        virtual void selectAnalysisBand() = 0;
        /** The tab and its transfer-function measurement ("TF Pair") captured from; the
            null Uuid and an empty name when none is chosen. */
        virtual void setSourceMeasurement (const juce::Uuid& groupId, const juce::String& measurementName) = 0;
        /** Time of the current impulse's peak in ms (the panel's row takes it as the delay);
            negative when there is no impulse. */
        virtual double getPeakMs() = 0;
    };

    using ConfigurableComponent::ConfigurableComponent;

    /** The chosen FFT size, which is also the capture length in samples; 0 when none. */
    virtual int getSelectedFFTSize() const = 0;
    /** The chosen number of averages, 1 for "None"; 0 when none is chosen. */
    virtual int getSelectedAverages() const = 0;
    /** The chosen filter: 1 octave, 3 third-octave, 0 when none. */
    virtual int getSelectedFilterFraction() const = 0;
    /** Nominal centre of the chosen band in Hz; 0 for broadband or no valid choice. */
    virtual float getSelectedBandCentre() const = 0;
    /** Shows "Broadband" without telling the owner (a new impulse starts on broadband). */
    virtual void selectBroadband() = 0;
    /** The impulse's sample rate in Hz; the band list is rebuilt when it changes (0 or
        less counts as 48000). */
    virtual void setSampleRate (int sampleRate) = 0;

    /** Any thread: the status line shows the text within one 60 ms tick of the message
        thread; the last text set wins. */
    virtual void setStatusText (const juce::String& text) = 0;
    /** The text the status line shows now. */
    virtual juce::String getStatusText() const = 0;

    /** Locks out (false) or frees every control but Start, Stop, Cont and the status line
        while a capture runs. */
    virtual void setControlsEnabled (bool enabled) = 0;
    /** Releases the Start toggle without notification, when a capture ends by itself. */
    virtual void releaseStartButton() = 0;
    /** Releases the "Cont" toggle without notification, when a repeating capture ends. */
    virtual void releaseContinuousButton() = 0;

    /** The tabs offered under "Tab:": key = a tab's Uuid as text, value = its name; the
        selected tab stays selected by Uuid. */
    virtual void setGroups (const juce::StringPairArray& tabs) = 0;
    /** Selects the tab with that Uuid without notification, then refills the TF Pair list. */
    virtual void selectGroup (const juce::Uuid& groupId) = 0;
    /** Refills the TF Pair list with the selected tab's live transfer functions, keeping
        the chosen one when it is still there. */
    virtual void updateMeasurementList() = 0;
    /** Hands the chosen tab and TF Pair to the owner again (setSourceMeasurement). */
    virtual void applySelection() = 0;
    virtual juce::Uuid getSelectedGroupUuid() const = 0;
    virtual juce::String getSelectedMeasurementName() const = 0;
};
