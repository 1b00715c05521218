#pragma once

#include "ui/configurator/CNewMeasDlg.h"
#include "ui/configurator/IMeasurementCreator.h"

class CDataMgr;

/** Opens the new-measurement dialog with the handler of what is to be created. Short-lived:
    made, called once, deleted; the dialog and its handler live on until the dialog goes. */
class MeasurementCreator : public IMeasurementCreator
{
public:
    /** The listener (not owned, may be null) hears when each dialog opened here goes. */
    explicit MeasurementCreator (Listener* listenerToTell = nullptr) : listener (listenerToTell) {}

    void createSpectrum (const juce::String& groupName) override;
    void createResponse (const juce::String& groupName) override;
    void createSpectrumAverage (const juce::String& groupName) override;
    void createResponseAverage (const juce::String& groupName) override;
    void createMeasurementSet() override;
    void copyMeasurement (const juce::String& measurementId, const juce::String& groupName) override;

private:
    Listener* listener;
};

/** One dialog's work: when the user accepts, creates from the dialog's answers (see the
    subclasses) and ends the dialog unless it is to stay open; when the dialog goes, tells the
    creator's listener. Every failed step ends the work silently. Message thread. */
class MeasurementHandler : public juce::ModalComponentManager::Callback,
                           public CNewMeasDlg::Listener
{
public:
    explicit MeasurementHandler (IMeasurementCreator::Listener* listenerToTell);

    void modalStateFinished (int result) override;
    void newMeasurementAccepted (CNewMeasDlg& dialog) override;

protected:
    /** Creates what the dialog asked for. */
    virtual void create (const CNewMeasDlg& dialog) = 0;
    /** The name box's text, or the dialog's proposal when the box was left empty. */
    static juce::String chosenName (const CNewMeasDlg& dialog);
    /** Gives the new measurement of that name the colour of the other tab's measurement the
        user picked as its namesake, when one was picked. */
    void takeExistingColour (const CNewMeasDlg& dialog, const juce::String& name);

    CDataMgr& dataManager;

private:
    // Held weakly: the Configurator page that set it can close before the dialog does.
    juce::WeakReference<IMeasurementCreator::Listener> listener;
};

/** A live spectrum on the measurement channel. */
class SpectrumHandler : public MeasurementHandler
{
public:
    using MeasurementHandler::MeasurementHandler;

private:
    void create (const CNewMeasDlg& dialog) override;
};

/** A live transfer function, then the spectra of its two channels that the tab lacks. */
class ResponseHandler : public MeasurementHandler
{
public:
    using MeasurementHandler::MeasurementHandler;

private:
    void create (const CNewMeasDlg& dialog) override;
};

/** A live average of the ticked measurements; spectrum (kind 0) or transfer function (kind 1). */
class AverageHandler : public MeasurementHandler
{
public:
    AverageHandler (IMeasurementCreator::Listener* listenerToTell, int liveKind)
        : MeasurementHandler (listenerToTell), kind (liveKind) {}

private:
    void create (const CNewMeasDlg& dialog) override;
    const int kind;
};

/** A spectrum average, combining powers or dB as the dialog says. */
class SpectrumAverageHandler : public AverageHandler
{
public:
    explicit SpectrumAverageHandler (IMeasurementCreator::Listener* listenerToTell);
};

/** A transfer-function average, coherence-weighted or not as the dialog says. */
class ResponseAverageHandler : public AverageHandler
{
public:
    explicit ResponseAverageHandler (IMeasurementCreator::Listener* listenerToTell);
};

/** A new input pair: a tab with the transfer function and the spectra of both channels. */
class MeasurementSetHandler : public MeasurementHandler
{
public:
    using MeasurementHandler::MeasurementHandler;

private:
    void create (const CNewMeasDlg& dialog) override;
};

/** Makes sure the tab of the live transfer function of that id has a live spectrum on its
    measurement channel and one on its reference channel (in that order), each named after
    its channel and made unique in the tab. Nothing when either source or the tab is unknown. */
void createChannelSpectra (const juce::String& transferFunctionId);
