#pragma once

#include "spl/BroadbandMeterDeviceData.h"
#include "spl/BroadbandMeterDeviceDataArray.h"
#include "spl/ISPLEngine.h"
#include "ui/spl/BroadbandMeterLookAndFeelComboBox.h"
#include "ui/spl/BroadbandMeterMaximumLevel.h"
#include "ui/widgets/BubbleMessageTrigger.h"
#include "ui/widgets/FrameDecorator.h"
#include "ui/widgets/FullnessComponent.h"
#include "ui/widgets/SPLTypeComboBox.h"

#include <functional>

namespace BroadbandMeter
{
/** One tile of the SPL meter window: the meter's name, one metric of one input channel as a
    large number coloured by three limits, the Leq buffer bar, the held maximum with its reset
    lamp ("OVERLOAD" for a second after a clip) and the metric selector. Reads the engine every
    125 ms while metering. Message thread; a clip notice from the monitor's thread is posted
    here (nothing waits for the message thread on that thread). */
class ReadoutComponent : public juce::Component,
                         public DeviceData::Listener,
                         public MaximumLevel::Listener,
                         public juce::ComboBox::Listener,
                         private juce::Timer,
                         public ISPLEngine::Listener,
                         public BubbleMessageTrigger::Delegate
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void readoutClicked (ReadoutComponent& tile) {}
        virtual void meterTypeSelected (ReadoutComponent& tile, int metricId) {}
    };

    using Clock = std::function<juce::int64()>;
    static constexpr int refreshMilliseconds = 125;
    static constexpr juce::int64 overloadMilliseconds = 1000;

    ReadoutComponent (DeviceDataArray& devices, ISPLEngine& engine);
    ~ReadoutComponent() override;

    /** Tests: the time in ms (default: the system clock). */
    void setClock (Clock clock) { now = std::move (clock); }

    void addListener (Listener* listener) { listeners.add (listener); }
    void setDevice (int deviceId);
    int getDevice() const noexcept { return deviceId; }
    /** Stops, sets the channel and refreshes the selector when it differs. */
    void setChannel (int channelIndex);
    int getChannel() const noexcept { return channelIndex; }
    void setMetric (int metricId);
    int getMetric() const { return metric != nullptr ? metric->getId() : 0; }
    void start();
    void stop();
    bool isMetering() const { return isTimerRunning(); }
    void refreshTypeItems();
    /** One refresh as the timer runs it. */
    void refresh();

    void setName (const juce::String& text) override;
    juce::String getNameText() const { return nameText; }
    void setLimits (int red, int yellow, int green);
    int getGreenLimit() const noexcept { return greenLimit; }
    void setGreenLimit (int dB);
    void setTileIndex (int index) noexcept { tileIndex = index; }
    int getTileIndex() const noexcept { return tileIndex; }
    void setSelectorVisible (bool selector);

    // What the tile shows (tests).
    juce::String getValueText() const { return valueText; }
    juce::Colour getValueColour() const { return valueColour; }
    juce::Colour getNameColour() const { return nameColour; }
    juce::Rectangle<int> getNameBounds() const { return nameBounds; }
    juce::Rectangle<int> getValueBounds() const { return valueBounds; }
    const juce::Font& getNameFont() const { return nameFont; }
    const juce::Font& getValueFont() const { return valueFont; }
    MaximumLevel& getMaximumRow() { return maximumRow; }
    FullnessComponent& getLeqBar() { return leqBar; }
    SPLTypeComboBox& getSelector() { return *selector; }

    // juce::Component
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void colourChanged() override { lookAndFeelChanged(); }

    // DeviceData::Listener
    void calibrationOffsetChanged (DeviceData& device, int position) override;
    void generatorStarted (DeviceData&) override { start(); }
    void generatorStopped (DeviceData&) override { stop(); }
    // MaximumLevel::Listener
    void maximumResetClicked() override;
    // juce::ComboBox::Listener
    void comboBoxChanged (juce::ComboBox* box) override;
    // ISPLEngine::Listener
    void leqTimeChanged() override { refreshTypeItems(); }
    void maximumReset (int deviceId, int channel, int metricId) override;
    void clipOccurred (int deviceId, int channel) override;
    // BubbleMessageTrigger::Delegate
    juce::String getBubbleText() override;

private:
    void timerCallback() override { refresh(); }
    void clearClip();
    /** No maximum shown, no overload. */
    void clearMaximum();
    void layoutName();

    DeviceDataArray& devices;
    ISPLEngine& engine;
    FrameDecorator frame { *this };
    juce::String nameText;
    juce::Rectangle<int> nameBounds;
    juce::String valueText;
    juce::Rectangle<int> valueBounds;
    MaximumLevel maximumRow;
    FullnessComponent leqBar;
    BubbleMessageTrigger bubbleTrigger { *this };
    int redLimit = 0, yellowLimit = 0, greenLimit = 0;   // dB, 0 = none
    std::unique_ptr<SPLTypeComboBox> selector;
    juce::Label typeLabel { "SPL Type", {} };
    juce::Font nameFont, valueFont;
    juce::Colour nameColour, valueColour;
    int tileIndex = 0;
    int deviceId = 0;
    int channelIndex = -1;
    juce::Array<Listener*> listeners;
    std::unique_ptr<LookAndFeelComboBox> selectorLook;
    std::unique_ptr<ISPLMetric> metric;
    bool leq = false;
    juce::int64 clipDisplayStart = 0;   // ms; 0 = no "OVERLOAD" shown
    juce::int64 lastClipStamp = 0;
    Clock now;
    // Made here on the message thread: the monitor's thread only copies it.
    const juce::Component::SafePointer<ReadoutComponent> self { this };
};
}
