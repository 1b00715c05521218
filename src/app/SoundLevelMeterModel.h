#pragma once

#include "app/ISoundLevelMeterModel.h"

/** The model of one sound-level readout ("soundLevelMeterModel"); each window model owns
    one as its child.

    Section children in order, with their defaults: "sourceName" "", "channelIndex" -1,
    "channelName" "", "splType" 1, "splResponse" 2, "splWeighting" 1, "leqTime" 600000 (ms,
    ten minutes), "leqWeighting" 1, "active" 0, "clockVisible" 0, "log" 0, "logInterval" 1,
    "logPath" "", "metricId" 1.

    Setters store and notify only a different value, with two exceptions: setMetricId stores
    without telling anybody (the next change of another value writes it), and setChannelName
    moves a set log path along: same folder and extension, the new channel name as file name.
    A restore without a section of the right tag resets numbers and flags but keeps the three
    texts. It has no id-based properties (getProperty and setProperty answer notHandled). */
class SoundLevelMeterModel : public ISoundLevelMeterModel
{
public:
    /** A new model with the defaults. */
    static std::unique_ptr<SoundLevelMeterModel> create();

    int getProperty (const juce::var&, juce::var&) override { return notHandled; }
    int setProperty (const juce::var&, const juce::var&) override { return notHandled; }

    juce::String getTypeName() const override { return typeName; }
    int toXml (std::unique_ptr<juce::XmlElement>& section) override;
    int fromXml (const juce::XmlElement* section) override;

    void setSourceName (const juce::String& name) override    { changeValue (sourceName, name); }
    juce::String getSourceName() const override               { return sourceName; }
    void setChannelIndex (int index) override                 { changeValue (channelIndex, index); }
    int getChannelIndex() const override                      { return channelIndex; }
    void setChannelName (const juce::String& name) override;
    juce::String getChannelName() const override              { return channelName; }
    void setInput (const juce::String& sourceName, const juce::String& channelName, int channelIndex) override;
    void setSplType (int type) override                       { changeValue (splType, type); }
    int getSplType() const override                           { return splType; }
    void setSplResponse (int response) override               { changeValue (splResponse, response); }
    int getSplResponse() const override                       { return splResponse; }
    void setSplWeighting (int weighting) override             { changeValue (splWeighting, weighting); }
    int getSplWeighting() const override                      { return splWeighting; }
    void setLeqTime (int milliseconds) override               { changeValue (leqTime, milliseconds); }
    int getLeqTime() const override                           { return leqTime; }
    void setLeqWeighting (int weighting) override             { changeValue (leqWeighting, weighting); }
    int getLeqWeighting() const override                      { return leqWeighting; }
    void setActive (bool shouldBeActive) override             { changeValue (active, shouldBeActive); }
    bool isActive() const override                           { return active; }
    void setLog (bool shouldLog) override                     { changeValue (log, shouldLog); }
    bool isLog() const override                               { return log; }
    void setLogInterval (int interval) override               { changeValue (logInterval, interval); }
    int getLogInterval() const override                       { return logInterval; }
    void setLogPath (const juce::String& path) override       { changeValue (logPath, path); }
    juce::String getLogPath() const override                  { return logPath; }
    void setClockVisible (bool visible) override              { changeValue (clockVisible, visible); }
    bool isClockVisible() const override                      { return clockVisible; }
    int getMetricId() const override                          { return metricId; }
    void setMetricId (int newMetricId) override               { metricId = newMetricId; }

    static inline const juce::String typeName { "soundLevelMeterModel" };
    static constexpr int defaultLeqTimeMs = 600000;

private:
    SoundLevelMeterModel() = default;
    void resetNumbersAndFlags();
    /** Stores a different name, moving a set log path along; true when it changed. */
    bool storeChannelName (const juce::String& name);

    juce::String sourceName;
    int channelIndex = -1;
    juce::String channelName;
    int splType = 1;
    int splResponse = 2;
    int splWeighting = 1;
    int leqTime = defaultLeqTimeMs;
    int leqWeighting = 1;
    bool active = false;
    bool clockVisible = false;
    bool log = false;
    int logInterval = 1;
    juce::String logPath;
    int metricId = 1;
};
