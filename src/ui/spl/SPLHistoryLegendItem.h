#pragma once

#include "ui/widgets/ITintableDrawable.h"

namespace SPLHistory
{
/** One metric of the legend: a square of its colour (checked when shown) and its name. */
class LegendItem : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The square was pressed: the flag changed. */
        virtual void itemToggled (LegendItem*) {}
        /** A shown metric was pressed outside its square. */
        virtual void itemClicked (LegendItem*) {}
    };

    LegendItem (int metricId, juce::Colour colour, const juce::String& name, juce::Font font,
                const ITintableDrawable* checkIcon);

    int getMetricId() const { return metricId; }
    const juce::String& getItemName() const { return name; }
    bool isSelected() const { return selected; }
    void setSelected (bool flag);
    void setListener (Listener* newListener) { listener = newListener; }
    /** A copy of the icon drawn in the square of a shown metric. */
    void setCheckIcon (const ITintableDrawable* icon);
    /** The square, in the item's pixels. */
    juce::Rectangle<int> getSquare() const { return { 10, (getHeight() - 14) / 2, 14, 14 }; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    int metricId;
    juce::Colour colour;
    juce::String name;
    bool selected = false;
    juce::Font font;
    std::unique_ptr<ITintableDrawable> check;
    Listener* listener = nullptr;
};
}
