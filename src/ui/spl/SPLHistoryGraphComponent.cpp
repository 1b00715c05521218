/*
 * Joins a source array, the plot that draws it and the axis labels around that plot into one
 * component. Calls from outside go down to the array or the plot. The plot reports back through
 * its listener interface, and those events are passed on in graph coordinates or used to lay out
 * the labels again. The border decides where the plot sits and how much room the labels have.
 */
#include "ui/spl/SPLHistoryGraphComponent.h"

namespace SPLHistory
{
namespace
{
constexpr int axisLabelColourId = 0x1722;
constexpr int timeLabelWidth = 56, timeLabelHeight = 26, levelLabelHeight = 18;
}

GraphComponent::GraphComponent()
{
    setName ("Graph Component");
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    // Near-white is the fallback when the look and feel defines no colour for this id.
    labelColour = lookAndFeel.isColourSpecified (axisLabelColourId) ? lookAndFeel.findColour (axisLabelColourId)
                                                                    : juce::Colour (0xfffbfbfb);
    plot.setListener (this);
    addAndMakeVisible (plot);
}

GraphComponent::~GraphComponent()
{
    // The options model holds a raw pointer to this graph, so it has to be dropped before the
    // graph goes.
    if (graphModel != nullptr)
        graphModel->removeListener (this);
    // The plot forgets its sources before it goes.
    while (sources.size() > 0)
        sources.remove (sources[0]);
}

void GraphComponent::setModel (IDataModel* model)
{
    IModeledObject::setModel (model);
    if (graphModel != nullptr)
        graphModel->removeListener (this);
    // Cleared first, so that a null model or a failed lookup leaves no pointer to the options
    // followed before.
    graphModel = nullptr;
    if (model != nullptr && model->getModel (graphModel) == IDataModel::ok)
    {
        graphModel->addListener (this);
        readGraphModel();
    }
}

void GraphComponent::modelChanged (IDataModel* model)
{
    if (model == graphModel)
        readGraphModel();
}

void GraphComponent::readGraphModel()
{
    plot.setLineWidths (graphModel->getForegroundLineThickness(), graphModel->getBackgroundLineThickness());
}

void GraphComponent::setBorder (juce::BorderSize<int> newBorder)
{
    border = newBorder;
    // A new border leaves the component's own size unchanged, so JUCE would not call resized() by
    // itself.
    resized();
    repaint();
}

void GraphComponent::resized()
{
    plot.setBounds (border.subtractedFrom (getLocalBounds()));
}

void GraphComponent::mouseUp (const juce::MouseEvent& event)
{
    // The second test leaves out the corner below the level axis: with a left border of 50, a
    // bottom border of 30 and a height of 300, clicks count for x < 50 and y < 270.
    if (graphListener != nullptr && event.x < border.getLeft() && event.y < getHeight() - border.getBottom())
        graphListener->levelAxisClicked (this);
}

void GraphComponent::hoverIndexChanged (int index)
{
    if (graphListener != nullptr)
        graphListener->hoverIndexChanged (index);
}

void GraphComponent::legendRequested (juce::Point<int> point)
{
    // The plot reports the point in its own pixels; adding its position turns it into graph
    // pixels.
    if (graphListener != nullptr)
        graphListener->legendRequested (this, point + plot.getPosition());
}

juce::Array<juce::Label*> GraphComponent::getAxisLabels() const
{
    juce::Array<juce::Label*> shown;
    for (auto* label : labels)
        shown.add (label);
    return shown;
}

void GraphComponent::axisLabelsChanged()
{
    const auto levels = plot.getLevelLabels();
    const auto times = plot.getTimeLabels();
    const int wanted = (int) (levels.size() + times.size());
    // The labels are pooled: only the difference in count is created or deleted, and the rest are
    // reused with new text and bounds.
    while (labels.size() > wanted)
        labels.removeLast();
    while (labels.size() < wanted)
    {
        auto* label = labels.add (new juce::Label ("dB"));
        label->setJustificationType (juce::Justification::centredRight);
        label->setColour (juce::Label::textColourId, labelColour);
        // Clicks pass through the labels to the graph, so that mouseUp sees those in the
        // level-axis column.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    int next = 0;
    for (const auto& level : levels)
    {
        // Centred on its grid line: with a top border of 10 and level.y = 100 the label starts at
        // 10 + 100 - 9 = 101. Its right edge stays 5 pixels short of the plot.
        auto* label = labels[next++];
        label->setJustificationType (juce::Justification::centredRight);
        label->setText (juce::String (level.level), juce::dontSendNotification);
        // The label's y counts from the plot's top.
        label->setBounds (0, border.getTop() + level.y - levelLabelHeight / 2, border.getLeft() - 5, levelLabelHeight);
    }
    if (times.empty())
        return;

    // Each time label is centred on its line: its text starts half a text width before it.
    auto* first = labels[next];
    const auto firstText = juce::Time (times.front().time).formatted ("%H:%M:%S");
    // Measured once and used for every time label, since they share one eight-character format.
    const int halfText = first->getFont().getStringWidth (firstText) / 2;
    // Centres the row in the bottom border: 40 pixels give an offset of (40 - 26) / 2 = 7. A
    // border lower than the label gives 0, so the row does not move up into the plot.
    const int y = border.getTop() + plot.getHeight() + juce::jmax (0, (border.getBottom() - timeLabelHeight) / 2);
    for (const auto& time : times)
    {
        auto* label = labels[next++];
        label->setJustificationType (juce::Justification::centredLeft);
        // Without its inner border the text starts at the label's left edge, which the halfText
        // shift counts on.
        label->setBorderSize ({});
        label->setText (juce::Time (time.time).formatted ("%H:%M:%S"), juce::dontSendNotification);
        label->setBounds (border.getLeft() + (int) time.x - halfText, y, timeLabelWidth, timeLabelHeight);
    }
}
}
