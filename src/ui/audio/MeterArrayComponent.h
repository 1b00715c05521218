#pragma once

#include "app/ChangeMessageHub.h"
#include "ui/audio/MeterComponent.h"
#include "ui/configurator/MeterLevelProxy.h"
#include "ui/widgets/IIconFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The row (upright strips side by side) or column (lying strips one above the other) of
    input-meter strips: one strip per metered channel of every active input source whose
    device is present, with one level feeder per source.

    It answers the strips' actions (gain step and phantom power through the source's USB
    interface, polarity in the source record) and follows change messages: "Device" rebuilds
    the strips, "Gain" and "Phantom" update the one strip of that device and channel.
    Interfaces are found by the source's audio device name. Its preferred size is n x 100 by
    200 upright and 300 by n x 100 lying. Message thread. */
class MeterArrayComponent : public juce::Component,
                            private MeterComponent::Listener,
                            private IChangeMessageListener
{
public:
    MeterArrayComponent();
    ~MeterArrayComponent() override;

    /** Deletes the feeders and strips and makes them again from the data manager's sources,
        then lays them out. */
    void rebuild();

    bool isVertical() const noexcept { return vertical; }
    /** Gives every strip the new orientation when it changes. */
    void setVertical (bool shouldBeVertical);

    int getNumStrips() const noexcept { return strips.size(); }
    MeterComponent* getStrip (int index) const noexcept { return strips[index]; }
    juce::Point<int> getPreferredSize() const;

    /** The largest content the window may have on its display (the display's area less the
        window's borders). */
    void setMaximumContentSize (int width, int height) { maximumContentWidth = width; maximumContentHeight = height; }
    int getMaximumContentWidth() const noexcept { return maximumContentWidth; }
    int getMaximumContentHeight() const noexcept { return maximumContentHeight; }

    /** Takes the polarity icon (icon 3) of the factory and puts it on every strip. */
    void setIconFactory (IIconFactory* factory);

    void resized() override;
    void lookAndFeelChanged() override;

private:
    void changeMessageReceived (const CChangeMsg& message) override;
    void phantomPowerToggled (MeterComponent* strip, bool on) override;
    void gainStepChanged (MeterComponent* strip, int step) override;
    void polarityToggled (MeterComponent* strip, bool on) override;

    void layOutStrips();
    void applyIconLook();
    /** After a rebuild changed the number of strips: the array's new size, keeping each
        strip's proportions. */
    void resizeForStripCount();
    void updateFromInterface (const CChangeMsg& message);

    juce::OwnedArray<MeterComponent> strips;
    juce::OwnedArray<MeterLevelProxy> feeders;
    bool vertical = true;
    int maximumContentWidth = 0;
    int maximumContentHeight = 0;
    std::unique_ptr<ITintableDrawable> polarityIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterArrayComponent)
};
