/*
 * Keeps the settings of one sound-level readout, writes them to an XML section and reads them
 * back. A channel name arrives through setChannelName or setInput; both hand it to
 * storeChannelName, which also renames the file in a log path that is already set, and leave the
 * notifying to the caller, so that one call tells the listeners at most once. toXml and fromXml
 * share the tag constants, so changing a tag's text cuts off values saved under the old one.
 */
#include "app/SoundLevelMeterModel.h"

#include "app/SafeFiles.h"
#include "app/XmlChildWriter.h"

namespace
{
const juce::String sourceNameTag { "sourceName" };
const juce::String channelIndexTag { "channelIndex" };
const juce::String channelNameTag { "channelName" };
const juce::String splTypeTag { "splType" };
const juce::String splResponseTag { "splResponse" };
const juce::String splWeightingTag { "splWeighting" };
const juce::String leqTimeTag { "leqTime" };
const juce::String leqWeightingTag { "leqWeighting" };
const juce::String activeTag { "active" };
const juce::String clockVisibleTag { "clockVisible" };
const juce::String logTag { "log" };
const juce::String logIntervalTag { "logInterval" };
const juce::String logPathTag { "logPath" };
const juce::String metricIdTag { "metricId" };

/** The log path that follows a renamed channel: the old folder and extension around the new
    name. Channel names come from audio drivers, so a name that is no plain file name is made
    plain first; one of nothing but dots (".", "..") leaves the path as it was. */
juce::String followChannelName (const juce::String& oldPath, const juce::String& newChannelName)
{
    const auto fileName = vantor::SafeFiles::isPlainFileName (newChannelName)
                              ? newChannelName : vantor::SafeFiles::toPlainFileName (newChannelName);
    if (! vantor::SafeFiles::isPlainFileName (fileName))
        return oldPath;

    const auto separatorIndex = oldPath.lastIndexOfChar (juce::File::getSeparatorChar());
    // A dot counts as the start of an extension only after the last separator. With the new name
    // "Mic 2", "/logs/Mic 1.txt" has its separator at 5 and its dot at 11 and becomes "/logs/Mic
    // 2.txt"; "/logs.d/Mic" has its dot at 5 before the separator at 7 and becomes "/logs.d/Mic
    // 2".
    const auto dotIndex = oldPath.lastIndexOfChar ('.');
    const auto extension = dotIndex > separatorIndex ? oldPath.substring (dotIndex) : juce::String();

    if (separatorIndex < 0)
        return fileName + extension;
    return oldPath.substring (0, separatorIndex + 1) + fileName + extension;
}
}

std::unique_ptr<SoundLevelMeterModel> SoundLevelMeterModel::create()
{
    return std::unique_ptr<SoundLevelMeterModel> (new SoundLevelMeterModel());
}

void SoundLevelMeterModel::setChannelName (const juce::String& name)
{
    if (storeChannelName (name))
        notifyListeners();
}

bool SoundLevelMeterModel::storeChannelName (const juce::String& name)
{
    // Leaving here for an equal name also spares the log path, so a file name chosen through
    // setLogPath survives a repeat of the current channel name.
    if (name == channelName)
        return false;

    channelName = name;
    // An empty path stays empty; following the name would turn it into a bare file name.
    if (logPath.isNotEmpty())
        logPath = followChannelName (logPath, name);
    return true;
}

void SoundLevelMeterModel::setInput (const juce::String& newSourceName, const juce::String& newChannelName, int newChannelIndex)
{
    // Compared before the members are overwritten.
    const bool changed = newSourceName != sourceName || newChannelIndex != channelIndex;
    sourceName = newSourceName;
    channelIndex = newChannelIndex;
    // storeChannelName has to stand first: behind a true changed, the || would skip it and the new
    // name would be lost.
    if (storeChannelName (newChannelName) || changed)
        notifyListeners();
}

int SoundLevelMeterModel::toXml (std::unique_ptr<juce::XmlElement>& section)
{
    auto element = std::make_unique<juce::XmlElement> (typeName);
    XmlChildWriter writer (*element);
    // The first write that returns false skips the rest, and handOverSection is told that the
    // element is incomplete.
    const auto complete = writer.addText (sourceNameTag, sourceName)
                       && writer.addInt (channelIndexTag, channelIndex)
                       && writer.addText (channelNameTag, channelName)
                       && writer.addInt (splTypeTag, splType)
                       && writer.addInt (splResponseTag, splResponse)
                       && writer.addInt (splWeightingTag, splWeighting)
                       && writer.addInt (leqTimeTag, leqTime)
                       && writer.addInt (leqWeightingTag, leqWeighting)
                       && writer.addBool (activeTag, active)
                       && writer.addBool (clockVisibleTag, clockVisible)
                       && writer.addBool (logTag, log)
                       && writer.addInt (logIntervalTag, logInterval)
                       && writer.addText (logPathTag, logPath)
                       && writer.addInt (metricIdTag, metricId);
    return handOverSection (std::move (element), complete, section);
}

int SoundLevelMeterModel::fromXml (const juce::XmlElement* section)
{
    // Runs before the tag is checked, so a refused section leaves defaults and not the numbers of
    // the previous state.
    resetNumbersAndFlags();

    const auto result = checkSectionTag (section);
    if (result == ok && section != nullptr)
    {
        sourceName = readXmlChildText (section, sourceNameTag);
        readXmlChildInt (section, channelIndexTag, channelIndex);
        // Assigned directly: setChannelName would rename the old log path and notify listeners
        // halfway through the restore.
        channelName = readXmlChildText (section, channelNameTag);
        readXmlChildInt (section, splTypeTag, splType);
        readXmlChildInt (section, splResponseTag, splResponse);
        readXmlChildInt (section, splWeightingTag, splWeighting);
        readXmlChildInt (section, leqTimeTag, leqTime);
        readXmlChildInt (section, leqWeightingTag, leqWeighting);
        readXmlChildFlag (section, activeTag, active);
        readXmlChildFlag (section, clockVisibleTag, clockVisible);
        readXmlChildFlag (section, logTag, log);
        readXmlChildInt (section, logIntervalTag, logInterval);
        logPath = readXmlChildText (section, logPathTag);
        readXmlChildInt (section, metricIdTag, metricId);
    }

    // Sent once and also after a failed check, because the reset may already have changed values.
    notifyListeners();
    return result;
}

// Repeats the initial values of the members in the class; change both together, or a new model and
// a reset one will differ.
void SoundLevelMeterModel::resetNumbersAndFlags()
{
    channelIndex = -1;
    splType = 1;
    splResponse = 2;
    splWeighting = 1;
    leqTime = defaultLeqTimeMs;
    leqWeighting = 1;
    active = false;
    clockVisible = false;
    log = false;
    logInterval = 1;
    metricId = 1;
}
