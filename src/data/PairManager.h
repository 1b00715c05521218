#pragma once

#include "data/CMeasurementLive.h"

#include <juce_core/juce_core.h>

/** The input pairs: tabs that each hold one transfer function between two inputs and the
    spectra of those two inputs, built on the data manager's tab and measurement operations.

    A pair is a tab in the window "Vantor Veyl" named like the pair whose members 0 and 1
    (spectrum family first) are the spectra of the measurement and the reference channel,
    each named like its channel, and whose member 2 is the transfer function named like the
    pair. It is complete when all three are live measurements. "Default TF" is the default
    pair: it cannot be removed and is kept first among the tabs. The manager keeps which pair
    is active and writes it to "Global" / "ActiveSet" on every activation.

    Thread-safe: every operation holds the pair manager's lock for its whole run and calls
    the data manager, which takes its own lock after it (lock order: pair manager, then data
    manager). Measurements handed out stay valid while their tab keeps them: use them under
    the data manager's lock. Costs nothing beyond the data-manager calls it makes. */
class PairManager
{
public:
    static inline const juce::String defaultPairName { "Default TF" };
    static inline const juce::String pairWindowName { "Vantor Veyl" };

    /** The pair manager, made on first use under a process-wide lock of its own. */
    static PairManager* getInstance();
    /** Deletes it (shutdown, tests); a later getInstance makes a new one. */
    static void deleteInstance();

    /** True when the trimmed name is not empty and no tab has it, ignoring case. */
    bool isNewPairName (const juce::String& name) const;
    /** The tab with its transfer function (FFT size 1, named like the pair), then a 16k
        spectrum of each channel (named like the channel); spectra unaveraged, the transfer
        function's family at averaging index 4, the reference spectrum's preferred plot 2.
        False with nothing left behind when a text is empty, the name is taken or a
        measurement cannot be made. */
    bool createPair (const juce::String& name, const juce::String& measurementSource, const juce::String& measurementChannel,
                     const juce::String& referenceSource, const juce::String& referenceChannel);
    /** The live measurements at members 2, 0 and 1 of the tab (each null when missing); true
        when all three exist. */
    bool getPairMeasurements (const juce::String& name, CMeasurementLive*& transferFunction,
                              CMeasurementLive*& firstSpectrum, CMeasurementLive*& secondSpectrum) const;
    /** Their ids in that order (three empty texts unless the pair is complete). */
    bool getPairMeasurementIds (const juce::String& name, juce::StringArray& ids) const;
    /** Makes a complete pair the active one and announces {"Groups": ""}; true without a
        message when it is active already, false (nothing changed) when incomplete. */
    bool activatePair (const juce::String& name);
    juce::String getActivePairName() const;
    /** Deletes the pair's tab; "Default TF" stays. The active pair hands over to "Default TF"
        first. */
    void removePair (const juce::String& name);
    /** A copy of a complete pair under a new name, its transfer function renamed to match. */
    bool copyPair (const juce::String& from, const juce::String& to);
    /** Renames the tab when the new name is free; false when refused. */
    bool renamePair (const juce::String& oldName, const juce::String& newName);
    /** New channels of one source for the pair: the transfer function gets the source with
        both channels, each spectrum its channel. With makeDefault the pair is first copied
        over "Default TF" (which then moves first, becomes active and is the pair edited).
        False when the pair is incomplete, the channels are already these, or an input
        cannot be set (the previous inputs are then put back). */
    bool editPair (const juce::String& name, const juce::String& source, const juce::String& measurementChannel,
                   const juce::String& referenceChannel, bool makeDefault);
    /** Moves "Default TF" to the first tab position. */
    void moveDefaultPairFirst();

private:
    /** "Default TF" replaced by a copy of the pair: the copy is made first under a name of its
        own, so a failed copy leaves the default pair as it was. */
    bool replaceDefaultPair (const juce::String& name);

    mutable juce::CriticalSection lock;
    juce::String activePair;
};
