/*
 * Stacks one check-box row per metric and grows to fit the widest name. Presses are detected by
 * the rows, which call back here; the list adds the metric id and passes them to its own listener.
 * Selection set through setItemSelected does not come back as an event.
 */
#include "ui/spl/SPLHistoryLegendComponent.h"

namespace SPLHistory
{
namespace
{
constexpr int itemHeight = 20, checkIconId = 5;
}

LegendComponent::LegendComponent()
{
    setName ("Legend Component");
    // Needed for keyPressed to receive Escape.
    setWantsKeyboardFocus (true);
    // Just the frame, 2 pixels on each side; addItem grows the list from here.
    setSize (4, 4);
}

void LegendComponent::addItem (int metricId, juce::Colour colour, const juce::String& name)
{
    auto* item = items.add (new LegendItem (metricId, colour, name, font, check.get()));
    item->setListener (this);
    addAndMakeVisible (item);

    // Adding 0.5 before rounding takes a fractional width up: 60.2 becomes 61.
    const int textWidth = juce::roundToInt (font.getStringWidthFloat (name) + 0.5f);
    // The name needs 44 pixels beside it in the row and the frame 4 more: a 100-pixel name asks
    // for a row of 144 and a list of 148.
    if (getWidth() >= textWidth + 48)
    {
        item->setSize (getWidth() - 4, itemHeight);
    }
    else
    {
        // Earlier rows are widened too, so that all keep one width.
        for (auto* each : items)
            each->setSize (textWidth + 44, itemHeight);
        setSize (textWidth + 48, getHeight());
    }
    // The third row lands at y = 2 + 20 * 2 = 42 and the list becomes 64 high.
    item->setTopLeftPosition (2, 2 + itemHeight * (items.size() - 1));
    setSize (getWidth(), itemHeight * items.size() + 4);
}

void LegendComponent::setItemSelected (int metricId, bool selected)
{
    for (auto* item : items)
        if (item->getMetricId() == metricId)
        {
            item->setSelected (selected);
            return;
        }
}

void LegendComponent::setIconFactory (IIconFactory* factory)
{
    check = factory != nullptr ? factory->createIcon (checkIconId) : nullptr;
    // Each row makes its own copy, so none depends on the icon held here.
    for (auto* item : items)
        item->setCheckIcon (check.get());
}

void LegendComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (0xffff0000));
    g.drawRect (getLocalBounds(), 2);
}

bool LegendComponent::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    if (listener != nullptr)
        listener->legendDismissed (this);
    return true;
}

void LegendComponent::itemToggled (LegendItem* item)
{
    if (listener != nullptr)
        listener->itemToggled (this, item->getMetricId(), item->isSelected());
}

void LegendComponent::itemClicked (LegendItem* item)
{
    if (listener != nullptr)
        listener->itemClicked (this, item->getMetricId());
}
}
