#pragma once

#include "data/CDataMgr.h"

class ICommand;

/** What the analysis pages of the Options dialog (Spectrum, Transfer Function, Impulse
    Response, Delay) read and change outside the configuration store: the data manager's
    global analysis settings, and the plot and analysis commands, run at once on the caller's
    thread through the command manager. A test hands the dialog its own link to see every
    call in order. Message thread. */
class AnalysisSettingsLink
{
public:
    virtual ~AnalysisSettingsLink() = default;

    virtual CDataMgr::AnalysisSettings getAnalysisSettings();
    /** Hz; 0 while none is set. */
    virtual int getSampleRate();

    virtual void setWindow (int windowType, const juce::String& target);
    virtual void setFFTSize (int size, const juce::String& target);
    virtual void setPeakHoldEnable (bool on);
    virtual void setPeakHold (int type, int holdTimeMs, bool fromUnaveraged);
    virtual void setMagAvgPolar (bool polar, const juce::String& target);
    virtual void setCoherenceBlanking (float threshold);
    virtual void setLiveIRFFTSize (int size);
    virtual void setLiveIRAveraging (int value);

    /** Runs the command now; its result. */
    virtual bool execute (ICommand& command);

    /** The process-wide link to the data manager and the command manager. */
    static AnalysisSettingsLink& getDefault();
};
