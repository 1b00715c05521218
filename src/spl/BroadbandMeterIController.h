#pragma once

#include "spl/BroadbandMeterDeviceDataArray.h"
#include "spl/ISPLEngine.h"
#include "spl/ISPLMeterModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IIconFactory;

namespace BroadbandMeter
{
/** The model and controller behind the SPL meter window, its options page ("SPL Config") and
    the meter table: the grid of meter tiles (columns x rows, row by row) with each tile's
    device id, channel, metric and name, the tiles' colour limits, the window's state, and the
    input devices the tiles pick from. Kept in the section "broadbandMeter".

    A tile index past the meters gives the stated default and a setter ignores it; a setter
    with refresh rebuilds the open window's layout. Message thread only. */
class IController
{
public:
    /** Requests of the user and window events; every operation empty by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void splConfigRequested() {}
        virtual void ioConfigRequested() {}
        virtual void windowOpened (juce::DocumentWindow* window) {}
        virtual void windowClosed() {}
        virtual void alwaysOnTopChanged (juce::DocumentWindow* window) {}
        virtual void recoupleRequested() {}
        virtual void splHistoryRequested() {}
        /** The calibration dialog of a source's channel, both named as the user sees them. */
        virtual void calibrationRequested (const juce::String& sourceName, const juce::String& channelName) {}
    };

    virtual ~IController() = default;

    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;
    /** For windows made later (the recouple button's icon); not owned. */
    virtual void setIconFactory (IIconFactory* factory) = 0;
    /** A new window gets its key mappings; focus changes make it re-evaluate its commands. */
    virtual void setCommandManager (juce::ApplicationCommandManager* manager) = 0;

    virtual void setWindowVisible (bool show) = 0;
    virtual bool isWindowVisible() const = 0;
    virtual void updateWindow() = 0;
    virtual void bringWindowToFront() = 0;
    virtual bool isWindowActive() const = 0;
    /** The window opens when the options page that was opened in its place closes. */
    virtual void showWindowAfterOptions() = 0;
    virtual void setRecoupleButtonVisible (bool show) = 0;
    /** The "SPL Config" page, made once; null while no page can be made. */
    virtual juce::Component* getOptionsPage() = 0;

    /** Rebuilds the device list from the data manager's sources and starts following its
        change messages and the signal generator. */
    virtual void refreshDevices() = 0;
    virtual void clearDevices() = 0;
    virtual DeviceDataArray& getDeviceDataArray() = 0;
    virtual ISPLEngine& getEngine() = 0;

    virtual int getNumberOfMetersWide() const = 0;
    virtual int getNumberOfMetersHigh() const = 0;
    /** False, changing nothing, when high is 0. Tiles taken away are kept and come back first
        when the grid grows again. */
    virtual bool setMeterGrid (int wide, int high) = 0;
    virtual bool isAlwaysOnTop() const = 0;
    virtual void setAlwaysOnTop (bool on) = 0;
    virtual void setMetricSelectorsVisible (bool on) = 0;
    virtual bool areMetricSelectorsVisible() const = 0;
    /** Wide x high. */
    virtual int getNumMeters() const = 0;
    virtual ISPLMeterModel& getMeterModel() = 0;

    virtual juce::String getMeterName (int index) const = 0;
    virtual void setMeterName (int index, const juce::String& name, bool refresh) = 0;
    /** The tile's device id (0 for none). */
    virtual int getMeterDevice (int index) const = 0;
    /** A known device gives the tile its first enabled channel (and that channel's name when
        the tile's name was the default); an unknown id leaves the tile without a device. */
    virtual void setMeterDevice (int index, int deviceId, bool refresh) = 0;
    /** The tile's device channel index (-1 for none). */
    virtual int getMeterChannel (int index) const = 0;
    virtual void setMeterChannel (int index, int channelIndex, bool refresh) = 0;
    /** The name of the tile's channel on its device; empty when either is unknown. */
    virtual juce::String getMeterChannelName (int index) const = 0;
    virtual int getMeterMetric (int index) const = 0;
    virtual void setMeterMetric (int index, int metricId, bool refresh) = 0;
    virtual bool isMeterChannelMarked (int index) const = 0;
    /** dB; 0 when the tile's device or channel is unknown. */
    virtual float getMeterCalibrationOffset (int index) const = 0;
    /** Sets the offset in the data manager (time-stamped); it comes back as a change message. */
    virtual void setMeterCalibrationOffset (int index, float dB) = 0;
    virtual void swapMeters (int first, int second) = 0;
    /** A connected, available device whose device name holds "10EaZy". */
    virtual bool hasCalibratedMeterDevice() const = 0;
    virtual bool isMamDisplayed() const = 0;
    virtual void setMamDisplayed (bool on) = 0;

    virtual juce::String getXmlTag() const = 0;
    virtual std::unique_ptr<juce::XmlElement> createXml() = 0;
    /** Defaults first (the window closes); null or another tag leaves the defaults. */
    virtual void restoreFromXml (const juce::XmlElement* element) = 0;
    /** Restored before every given element (owned). */
    virtual void setBaseXml (std::unique_ptr<juce::XmlElement> element) = 0;
    /** Stops following change messages and the signal generator. */
    virtual void shutdown() = 0;
};
}
