#pragma once

#include "app/IDataModel.h"

/** The settings of one sound-level readout: source and channel, metric, weightings,
    integration and logging. The integer codes of level type, response, weightings and metric
    are those of the SPL engine. */
class ISoundLevelMeterModel : public IDataModel
{
public:
    virtual void setSourceName (const juce::String& name) = 0;
    virtual juce::String getSourceName() const = 0;
    virtual void setChannelIndex (int index) = 0;
    virtual int getChannelIndex() const = 0;
    virtual void setChannelName (const juce::String& name) = 0;
    virtual juce::String getChannelName() const = 0;
    /** Source, channel name and channel index at once, with one notification when any of
        them changed. */
    virtual void setInput (const juce::String& sourceName, const juce::String& channelName, int channelIndex) = 0;
    virtual void setSplType (int type) = 0;
    virtual int getSplType() const = 0;
    virtual void setSplResponse (int response) = 0;
    virtual int getSplResponse() const = 0;
    virtual void setSplWeighting (int weighting) = 0;
    virtual int getSplWeighting() const = 0;
    virtual void setLeqTime (int milliseconds) = 0;
    virtual int getLeqTime() const = 0;
    virtual void setLeqWeighting (int weighting) = 0;
    virtual int getLeqWeighting() const = 0;
    virtual void setActive (bool active) = 0;
    virtual bool isActive() const = 0;
    virtual void setLog (bool log) = 0;
    virtual bool isLog() const = 0;
    virtual void setLogInterval (int interval) = 0;
    virtual int getLogInterval() const = 0;
    virtual void setLogPath (const juce::String& path) = 0;
    virtual juce::String getLogPath() const = 0;
    virtual void setClockVisible (bool visible) = 0;
    virtual bool isClockVisible() const = 0;
    virtual int getMetricId() const = 0;
    virtual void setMetricId (int metricId) = 0;
};
