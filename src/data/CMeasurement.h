#pragma once

#include <juce_core/juce_core.h>

/** Base of a measurement: one named analysis inside a tab, known everywhere by its
    measurement id ("1:Spectrum", made by CDataMgr::makeMeasurementId).

    Kinds: 0 spectrum and 1 transfer function (live measurements, fed by input channels),
    2 spectrum average and 3 transfer-function average (live averages of other members).
    A tab keeps kinds 0 and 2 in its spectrum family and 1 and 3 in its transfer-function
    family (MeasurementList).

    This base holds the identity that the member lists and the data manager's queries read;
    the analysis settings, inputs, module and traces belong to the live and averaged
    measurements built on it. Input channels are named by source id and device channel
    index. Thread-safe: the identity is read under the measurement's lock, which callers
    reach after the data manager's, the tab's and the member list's. */
class CMeasurement
{
public:
    enum Kind : int
    {
        spectrum = 0,
        transferFunction = 1,
        spectrumAverage = 2,
        transferFunctionAverage = 3,
        impulse = 4   // occurs only in ids
    };

    CMeasurement (const juce::String& measurementId, const juce::String& measurementName, int measurementKind);
    virtual ~CMeasurement() = default;

    /** A live measurement: whether its math module runs; an average: whether it is active. */
    virtual bool isRunning() = 0;

    juce::String getId() const;
    juce::String getName() const;
    int getKind() const;

    /** Kinds 0 and 1: measurements fed by input channels. */
    static bool isLiveKind (int kind) noexcept { return kind == spectrum || kind == transferFunction; }
    /** Kinds 0 and 2: the spectrum family of a tab. */
    static bool isSpectrumFamily (int kind) noexcept { return kind == spectrum || kind == spectrumAverage; }
    /** Kinds 1 and 3: the transfer-function family of a tab. */
    static bool isTransferFunctionFamily (int kind) noexcept { return kind == transferFunction || kind == transferFunctionAverage; }

protected:
    mutable juce::CriticalSection lock;

private:
    const juce::String id;
    juce::String name;
    const int kind;

    JUCE_DECLARE_NON_COPYABLE (CMeasurement)
};
