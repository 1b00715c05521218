/*
 * Stands in for the data manager and the plot commands, so that a page can be tested by the text
 * of what it asks for. A test fills the public settings, builds a page on the link and lets it
 * apply. Setters and commands then each add a line to one shared list, which keeps their order
 * across both kinds. take() hands that list over and empties it, so each look covers the calls
 * since the last one. Nothing recorded changes the settings, so a page built later still sees what
 * the test chose.
 */
#pragma once

// The analysis pages' link to the data manager and the plot commands, recording every call
// and command as one line of text, in order, and answering with settings the test chose.

#include "commands/CCommandDelayTrack.h"
#include "commands/CCommandGraphPlot.h"
#include "commands/CCommandMagnitudeThreshold.h"
#include "ui/options/AnalysisSettingsLink.h"

namespace vantor::test
{
/** Expected calls, one a line. */
inline juce::StringArray lines (std::initializer_list<juce::String> texts)
{
    // Taking juce::String items lets a test mix plain literals with lines put together at run
    // time, such as one ending in a computed bit mask.
    juce::StringArray result;
    for (const auto& text : texts)
        result.add (text);
    return result;
}

class RecordingAnalysisLink : public AnalysisSettingsLink
{
public:
    CDataMgr::AnalysisSettings getAnalysisSettings() override { return settings; }
    int getSampleRate() override { return settings.sampleRate; }

    void setWindow (int type, const juce::String& target) override { note ("setWindow " + juce::String (type) + " " + target); }
    void setFFTSize (int size, const juce::String& target) override { note ("setFFTSize " + juce::String (size) + " " + target); }
    void setPeakHoldEnable (bool on) override { note ("setPeakHoldEnable " + flag (on)); }
    void setPeakHold (int type, int holdMs, bool fromUnaveraged) override
    {
        note ("setPeakHold " + juce::String (type) + " " + juce::String (holdMs) + " " + flag (fromUnaveraged));
    }
    void setMagAvgPolar (bool polar, const juce::String& target) override { note ("setMagAvgPolar " + flag (polar) + " " + target); }
    // Two fixed decimals keep float noise out of the comparison: 0.2f is noted as "0.20".
    void setCoherenceBlanking (float threshold) override { note ("setCoherenceBlanking " + juce::String (threshold, 2)); }
    void setLiveIRFFTSize (int size) override { note ("setLiveIRFFTSize " + juce::String (size)); }
    void setLiveIRAveraging (int value) override { note ("setLiveIRAveraging " + juce::String (value)); }

    // The concrete command type picks the wording, and a type not known here still leaves the line
    // "command", so it cannot pass unnoticed. For delay tracking, a sensitivity above -1 is noted
    // and otherwise the tether, so a sensitivity of 0 still counts as given. The result is true
    // throughout, so a page never meets a refused command.
    bool execute (ICommand& command) override
    {
        if (auto* plot = dynamic_cast<CCommandGraphPlot*> (&command))
            note (describe (*plot));
        else if (auto* threshold = dynamic_cast<CCommandMagnitudeThreshold*> (&command))
            note ("threshold " + juce::String (threshold->threshold));
        else if (auto* track = dynamic_cast<CCommandDelayTrack*> (&command))
            note ("track " + track->measurementNames.joinIntoString (",")
                  + (track->sensitivity > -1 ? " sensitivity " + juce::String (track->sensitivity) : " tether " + juce::String (track->tether, 2)));
        else
            note ("command");
        return true;
    }

    /** The calls made since the last look, then forgotten. */
    juce::StringArray take() { return std::exchange (calls, {}); }

    CDataMgr::AnalysisSettings settings;

private:
    static juce::String flag (bool on) { return on ? "1" : "0"; }
    static juce::String range (float low, float high) { return juce::String (low, 1) + ".." + juce::String (high, 1); }

    // Only the parts a command has switched on are written, so an extra or missing part changes
    // the line. A plot of "AllMag" in "ViewLive" with a secondary range of -24 to 24 and its
    // limits set gives "plot ViewLive AllMag y -24.0..24.0 ylimits".
    static juce::String describe (const CCommandGraphPlot& c)
    {
        // An empty plot name becomes "-", which keeps the words of the line in place.
        juce::String text = "plot " + c.viewName + " " + (c.plotName.isEmpty() ? "-" : c.plotName);
        // -1 marks a scale that is not set, so scale 0 is still written.
        if (c.frequencyScale != -1) text << " scale " << c.frequencyScale;
        if (c.primaryRange)         text << " x " << range (c.primaryMin, c.primaryMax);
        if (c.secondaryRange)       text << " y " << range (c.secondaryMin, c.secondaryMax);
        if (c.secondaryLimits)      text << " ylimits";
        // Base 10 matches the juce::String of an int that the tests compare with.
        if (c.setPropertiesStep)    text << " bits " << c.properties.toString (10);
        if (c.spectroRange)         text << " spectro " << range (c.spectroMin, c.spectroMax);
        if (c.sliceHeight)          text << " slice " << c.sliceHeightValue;
        if (c.history)              text << " history " << c.historyValue;
        // The plot kind is noted just with the zoom step, scroll step and interval.
        if (c.dbScale)              text << " zoomstep " << c.dbScaleValue << " kind " << c.plotKind;
        if (c.dbScroll)             text << " scrollstep " << c.dbScrollValue << " kind " << c.plotKind;
        if (c.dbInterval)           text << " interval " << c.dbIntervalValue << " kind " << c.plotKind;
        return text;
    }

    void note (const juce::String& line) { calls.add (line); }

    juce::StringArray calls;
};
}
