#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Marks a drop target while a drag hovers over it: a translucent green window with a plus
    sign laid over the target, that lets clicks and keys through. It exists only while the
    drag hovers; deleting it takes the window away. */
class TargetIndicator : public juce::Component
{
public:
    TargetIndicator();
    ~TargetIndicator() override;

    /** Shows the mark over that screen rectangle; above always-on-top windows when the
        target's window is one. */
    void show (juce::Rectangle<int> screenArea, juce::Component& target);

    /** The window that draws the mark. */
    class TargetIndicatorComponent : public juce::Component
    {
    public:
        TargetIndicatorComponent();
        void resized() override;
        void paint (juce::Graphics& g) override;

    private:
        juce::Colour fill { 0x80aafcaa };
        std::unique_ptr<juce::Drawable> plusIcon;
        juce::Rectangle<float> iconArea;
    };

    TargetIndicatorComponent& getIndicatorComponent() { return indicator; }

private:
    TargetIndicatorComponent indicator;
};
