#pragma once

#include "ui/audio/LookAndFeelLabel.h"
#include "ui/controlbar/LookAndFeelSlider.h"
#include "ui/widgets/CMeterCtrl.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One strip of the input meters ("Input Meter"): the source's and the channel's names, a bar
    meter of the channel's level, a polarity button and, for a channel of the maker's USB
    interface, a gain slider (steps 0..50) and a "48V" phantom-power button.

    Upright (the default) the strip's nominal size is 100 x 200, lying 300 x 100; the layout
    scales with the strip's size (resized). The strip only reports the user's actions to its
    listener (the meter array), which talks to the interface and the source. Message thread. */
class MeterComponent : public juce::Component,
                       private juce::Button::Listener,
                       private juce::Slider::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void phantomPowerToggled (MeterComponent* strip, bool on) = 0;
        virtual void gainStepChanged (MeterComponent* strip, int step) = 0;
        virtual void polarityToggled (MeterComponent* strip, bool on) = 0;
    };

    MeterComponent();
    ~MeterComponent() override;

    void setListener (Listener* newListener) { listener = newListener; }

    /** The source's name shown in the first label. */
    juce::String getSourceName() const { return deviceLabel.getText(); }
    void setSourceName (const juce::String& name) { deviceLabel.setText (name, juce::dontSendNotification); }
    /** The source's audio device name, which change messages carry. */
    const juce::String& getDeviceName() const noexcept { return deviceName; }
    void setDeviceName (const juce::String& name) { deviceName = name; }
    void setChannelName (const juce::String& name) { channelLabel.setText (name, juce::dontSendNotification); }
    juce::String getChannelName() const { return channelLabel.getText(); }

    /** The channel's position in its source. */
    int getChannelIndex() const noexcept { return channelIndex; }
    void setChannelIndex (int index) noexcept { channelIndex = index; }
    /** The channel's input on the device (the interface's channel, what change messages name). */
    int getDeviceChannel() const noexcept { return deviceChannel; }
    void setDeviceChannel (int channel) noexcept { deviceChannel = channel; }

    bool isVertical() const noexcept { return vertical; }
    /** Takes the orientation and lays the strip out again. */
    void setVertical (bool shouldBeVertical);

    bool hasGainControls() const noexcept { return gainControls; }
    /** Shows the gain slider and "48V" (a channel of the USB interface) and lays out again. */
    void showGainControls();

    CMeterCtrl& getMeter() noexcept { return meter; }
    juce::Slider& getGainSlider() noexcept { return gainSlider; }
    juce::Button& getPhantomButton() noexcept { return phantomButton; }
    juce::DrawableButton& getPolarityButton() noexcept { return polarityButton; }
    juce::Label& getDeviceLabel() noexcept { return deviceLabel; }
    juce::Label& getChannelLabel() noexcept { return channelLabel; }
    /** The rounded well behind the meter, as laid out. */
    juce::Rectangle<float> getMeterWell() const noexcept { return well; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void layOutVertically (int width, int height);
    void layOutHorizontally (int width, int height);
    void takeColours();

    juce::Label deviceLabel { "device", "device" };
    juce::Label channelLabel { "channel", "channel" };
    int channelIndex = 0;
    int deviceChannel = 0;
    juce::String deviceName;
    CMeterCtrl meter { "meter" };
    juce::Slider gainSlider { "gain slider" };
    juce::TextButton phantomButton { "48V" };
    juce::DrawableButton polarityButton { "polarity", juce::DrawableButton::ImageOnButtonBackground };
    Listener* listener = nullptr;
    bool vertical = true;
    bool gainControls = false;
    juce::Rectangle<float> well;
    juce::Colour firstColour, secondColour, trackColour;
    LookAndFeelSlider sliderLook;
    LookAndFeelLabel labelLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};
