#pragma once

#include "ui/spl/SPLHistoryLegendItem.h"
#include "ui/widgets/IIconFactory.h"

namespace SPLHistory
{
/** The pop-up list of a log's metrics, each with a check box: checking shows the metric,
    pressing a shown one's name brings it to the front; Escape dismisses the list. */
class ILegendComponent : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void itemToggled (ILegendComponent*, int /*metricId*/, bool /*selected*/) {}
        virtual void itemClicked (ILegendComponent*, int /*metricId*/) {}
        virtual void legendDismissed (ILegendComponent*) {}
    };

    virtual void addItem (int metricId, juce::Colour colour, const juce::String& name) = 0;
    virtual void setItemSelected (int metricId, bool selected) = 0;
    virtual void setListener (Listener* listener) = 0;
    virtual void setIconFactory (IIconFactory* factory) = 0;
};

/** Items 20 pixels high from (2, 2), as wide as the widest name needs; white with a 2-pixel
    red frame. Message thread. */
class LegendComponent : public ILegendComponent,
                        private LegendItem::Listener
{
public:
    LegendComponent();

    void addItem (int metricId, juce::Colour colour, const juce::String& name) override;
    void setItemSelected (int metricId, bool selected) override;
    void setListener (ILegendComponent::Listener* newListener) override { listener = newListener; }
    void setIconFactory (IIconFactory* factory) override;

    int getNumItems() const { return items.size(); }
    LegendItem* getItem (int index) const { return items[index]; }

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void itemToggled (LegendItem* item) override;
    void itemClicked (LegendItem* item) override;

    juce::OwnedArray<LegendItem> items;
    ILegendComponent::Listener* listener = nullptr;
    std::unique_ptr<ITintableDrawable> check;
    juce::Font font { 16.0f };
};
}
