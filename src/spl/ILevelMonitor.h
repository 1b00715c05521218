#pragma once

#include "spl/ISPLAlarm.h"
#include "spl/ITriggerable.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The user's level alarms and the clip observers of the channels in use, with their events
    delivered on a thread of the monitor's own. */
class ILevelMonitor
{
public:
    class AttributeListener
    {
    public:
        virtual ~AttributeListener() = default;
        /** On the thread that changed the alarm. */
        virtual void alarmAttributeChanged (ISPLAlarm* alarm, int attribute, int oldValue, int newValue) = 0;
    };

    class ClipListener
    {
    public:
        virtual ~ClipListener() = default;
        /** On the monitor's thread, with no monitor lock held. */
        virtual void clipOccurred (int deviceId, int channel) = 0;
    };

    class AlarmListener
    {
    public:
        virtual ~AlarmListener() = default;
        /** On the monitor's thread, with no monitor lock held; the alarm lives until it returns. */
        virtual void alarmTriggered (ISPLAlarm* alarm) = 0;
    };

    virtual ~ILevelMonitor() = default;

    /** Stored and given to every alarm. */
    virtual void setAttributeListener (AttributeListener* listener) = 0;
    /** Stored; observers made later take it (existing ones keep theirs). */
    virtual void setClipListener (ClipListener* listener) = 0;
    /** A new clip observer of that channel, owned by the monitor. */
    virtual ITriggerable* addClipObserver (int deviceId, int channel) = 0;
    /** Removes and deletes the first observer of that channel. */
    virtual void removeClipObserver (int deviceId, int channel) = 0;
    /** Stored and given to every alarm. */
    virtual void setAlarmListener (AlarmListener* listener) = 0;
    virtual int getNumAlarms() const = 0;
    /** Null for an index outside the list. */
    virtual ISPLAlarm* getAlarm (int index) const = 0;

    virtual juce::String getSectionName() const = 0;
    virtual std::unique_ptr<juce::XmlElement> createXml() const = 0;
    /** Deletes every observer and alarm, then reads the element's alarms; at least alarms 1
        and 2 exist afterwards. */
    virtual void restoreFromXml (const juce::XmlElement* element) = 0;
};
