#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A table cell holding one component, which fills the cell less the margins; lines along the
    edges whose flags are set. */
class CellContainerComponent : public juce::Component
{
public:
    enum Edges { leftEdge = 1, topEdge = 2, rightEdge = 4, bottomEdge = 8 };

    explicit CellContainerComponent (std::unique_ptr<juce::Component> contained);

    juce::Component* getContainedComponent() const noexcept { return contained.get(); }
    void setMargins (int left, int top, int right, int bottom);
    void setEdges (int flags);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<juce::Component> contained;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    int edges = 0;
};
