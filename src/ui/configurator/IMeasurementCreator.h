#pragma once

#include <juce_core/juce_core.h>

/** Creates measurements in a tab through the new-measurement dialog, or copies one into a tab.
    The main window's "New ..." commands and the Configurator's pages make a creator, call one
    operation and delete it; a dialog it opened lives on with its handler. Message thread. */
class IMeasurementCreator
{
public:
    /** Told when a dialog a creator opened has gone, whether or not it created something. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void measurementDialogClosed() = 0;

    private:
        // A page that set itself as listener may close before the dialog does.
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    virtual ~IMeasurementCreator() = default;

    /** The "New Spectrum Measurement" dialog for the tab. */
    virtual void createSpectrum (const juce::String& groupName) = 0;
    /** The "New TF Measurement" dialog; the tab also gets spectra of both channels it lacks. */
    virtual void createResponse (const juce::String& groupName) = 0;
    /** The spectrum-average dialog with the tab's live spectra as contributors. */
    virtual void createSpectrumAverage (const juce::String& groupName) = 0;
    /** The transfer-function-average dialog with the tab's live transfer functions. */
    virtual void createResponseAverage (const juce::String& groupName) = 0;
    /** The transfer-function dialog for a new input pair (no tab). */
    virtual void createMeasurementSet() = 0;
    /** Copies the measurement into the tab (under a name the tab does not have yet); a copied
        transfer function brings the spectra of its two channels along when the tab lacks them. */
    virtual void copyMeasurement (const juce::String& measurementId, const juce::String& groupName) = 0;
};
