/*
 * Reduces a span of level points to four statistics and shows them beside three buttons and a
 * number field. analyse turns a time range into an index range, setValues copies and sorts those
 * points under the lock, and handleAsyncUpdate later computes and shows the result on the message
 * thread. The sorted copy is the only data passed between the two sides, so the source is not
 * needed once setValues returns. Buttons and field only forward to the listener.
 */
#include "ui/spl/SPLHistoryAnalysisComponent.h"

#include "ui/spl/SPLHistoryLevelStatistics.h"

#include <algorithm>

namespace SPLHistory
{
namespace
{
const char* const captionTexts[] { "Max:", "L10:", "L50:", "L90:" };
const char* const valueNames[] { "Max", "L10", "L50", "L90" };
constexpr int buttonWidth = 90, buttonHeight = 19, valueWidth = 45, valueHeight = 18;
// A value and the gap after it; the buttons' span from the right edge.
constexpr int valueStep = valueWidth + 10, buttonsWidth = 290, gapBeforeButtons = 10;

/** One decimal for a level above 0 dB; nothing otherwise (no level, or a cell that held none). */
juce::String levelText (float dB)
{
    return dB > 0.0f ? juce::String (dB, 1) : juce::String();
}
}

AnalysisComponent::AnalysisComponent()
{
    setName ("Analysis Component");
    for (auto* button : { &resetLeq, &addNote, &splConfig })
    {
        button->setSize (buttonWidth, buttonHeight);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i] = std::make_unique<juce::Label> (valueNames[i]);
        values[i]->setJustificationType (juce::Justification::centredRight);
        values[i]->setSize (valueWidth, valueHeight);
        // Added hidden: handleAsyncUpdate shows the values once there is something to display.
        addChildComponent (*values[i]);

        captions[i] = std::make_unique<juce::Label> (juce::String(), captionTexts[i]);
        addAndMakeVisible (*captions[i]);
        // An attached caption takes its position and visibility from its value, so neither is
        // handled separately elsewhere.
        captions[i]->attachToComponent (values[i].get(), true);
    }

    compressionCaption.setText ("Compression:", juce::dontSendNotification);
    addAndMakeVisible (compressionCaption);
    compression.setName ("compression");
    compression.setText ("10", false);
    compression.setSize (36, 22);
    compression.addListener (this);
    addAndMakeVisible (compression);
    compressionCaption.attachToComponent (&compression, true);

    // Called by hand for the initial colours and caption borders; captionWidth counts those
    // borders, so the layout depends on them.
    lookAndFeelChanged();
}

AnalysisComponent::~AnalysisComponent()
{
    // Drops an update still queued, which would otherwise reach a row being destroyed.
    cancelPendingUpdate();
}

void AnalysisComponent::setBorder (juce::BorderSize<int> newBorder)
{
    border = newBorder;
    resized();
}

void AnalysisComponent::analyse (const IDataSource* source, TimeRange range)
{
    // A range that merely touches the source's first or last time counts as missing it. Passing a
    // count of 0 clears old statistics rather than leaving them on show.
    if (source == nullptr || source->getNumPoints() == 0 || range.end <= range.start
        || range.end <= source->getEarliestTime() || range.start >= source->getLatestTime())
    {
        setValues (source, 0, 0);
        return;
    }

    const auto from = std::max (range.start, source->getEarliestTime());
    const auto to = std::min (range.end, source->getLatestTime());
    const int first = source->findIndex (from);
    int last = source->getNumPoints() - 1;
    // Walks back to the last point not later than the range's end. With times 0, 100, 200, 300 and
    // an end of 250, last stops at index 2; if first is 1, the count is 2 - 1 + 1 = 2.
    while (last > first && source->getTime (last) > to)
        --last;
    setValues (source, first, first < last ? last - first + 1 : 0);
}

void AnalysisComponent::setValues (const IDataSource* source, int first, int count)
{
    {
        const juce::ScopedLock sl (lock);
        sortedValues.clear();
        // The index is also checked against the number of points, so a count that is too large
        // stops at the source's end.
        if (source != nullptr)
            for (int i = first; i < first + count && i < source->getNumPoints(); ++i)
                sortedValues.push_back (source->getValue (i));
        std::sort (sortedValues.begin(), sortedValues.end());
    }
    // Requests made before the message thread gets to them merge into one update, which shows the
    // newest values.
    triggerAsyncUpdate();
}

void AnalysisComponent::handleAsyncUpdate()
{
    LevelStatistics levels;
    bool any = false;
    {
        const juce::ScopedLock sl (lock);
        any = ! sortedValues.empty();
        // Computed under the lock, since another thread may be refilling the vector; the labels
        // are changed after it is released.
        if (any)
            levels = computeLevelStatistics (sortedValues);
    }

    const float shown[] { levels.maximum, levels.l10, levels.l50, levels.l90 };
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i]->setText (any ? levelText (shown[i]) : juce::String(), juce::dontSendNotification);
        values[i]->setVisible (any);
    }
}

void AnalysisComponent::buttonClicked (juce::Button* button)
{
    if (listener == nullptr)
        return;
    if (button == &resetLeq)
        listener->resetLeqRequested();
    else if (button == &splConfig)
        listener->splConfigRequested();
    else if (button == &addNote)
        listener->addNoteRequested();
}

void AnalysisComponent::textEditorTextChanged (juce::TextEditor& editor)
{
    // The leading decimal integer: "12a" is 12, "" and "a" are 0.
    if (listener != nullptr)
        listener->compressionChanged (editor.getText().trimStart().initialSectionContainingOnly ("0123456789").getIntValue());
}

int AnalysisComponent::captionWidth (const juce::Label& caption) const
{
    // Same formula as the framework uses for the width of an attached label, so the space reserved
    // matches the caption drawn.
    return juce::roundToInt (caption.getFont().getStringWidthFloat (caption.getText()) + 0.5f)
           + caption.getBorderSize().getLeftAndRight();
}

int AnalysisComponent::getMinimumWidth() const
{
    // The four values and the compression field, each after its caption, then a gap before
    // the three buttons laid out from the right.
    int captionsWidth = captionWidth (compressionCaption);
    for (auto& caption : captions)
        captionsWidth += captionWidth (*caption);
    const int valuesWidth = (int) values.size() * valueStep + compression.getWidth();
    // With the initial borders and captions left out, this is 20 + (4 * 55 + 36) + 10 + 290 = 576
    // pixels.
    return border.getLeftAndRight() + captionsWidth + valuesWidth + gapBeforeButtons + buttonsWidth;
}

void AnalysisComponent::resized()
{
    const int width = getWidth();
    const auto centreY = [this] (int height) { return (getHeight() - height) / 2; };

    // At width 800 with a right border of 10, the buttons start at 700, 600 and 500, each 90 wide
    // with gaps of 10. Nothing here keeps them clear of the values; that takes at least
    // getMinimumWidth.
    resetLeq.setTopLeftPosition (width - border.getRight() - buttonWidth, centreY (buttonHeight));
    addNote.setTopLeftPosition (width - border.getRight() - buttonsWidth + buttonWidth + 10, centreY (buttonHeight));
    splConfig.setTopLeftPosition (width - border.getRight() - buttonsWidth, centreY (buttonHeight));

    // x is the left edge of a value, not of its caption, so each step adds the next caption's
    // width as well.
    int x = border.getLeft() + captionWidth (*captions[0]);
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            x += valueStep + captionWidth (*captions[i]);
        values[i]->setTopLeftPosition (x, centreY (valueHeight));
    }
    // The field is taller than a value (22 against 18), so it starts 3 pixels higher: in a row 40
    // high, values start at 11 and the field at 8.
    compression.setTopLeftPosition (x + valueStep + captionWidth (compressionCaption), centreY (valueHeight) - 3);
}

void AnalysisComponent::lookAndFeelChanged()
{
    auto& lf = getLookAndFeel();
    for (auto& value : values)
    {
        value->setColour (juce::Label::backgroundColourId, lf.findColour (juce::TextEditor::backgroundColourId));
        value->setColour (juce::Label::outlineColourId, lf.findColour (juce::TextEditor::outlineColourId));
        value->setColour (juce::Label::textColourId, lf.findColour (juce::TextEditor::textColourId));
    }
    // Captions keep the look-and-feel's border but leave 10 pixels before their value.
    const auto captionBorder = lf.getLabelBorderSize (compressionCaption);
    for (auto* caption : { captions[0].get(), captions[1].get(), captions[2].get(), captions[3].get(), &compressionCaption })
        caption->setBorderSize ({ captionBorder.getTop(), captionBorder.getLeft(), captionBorder.getBottom(), 10 });
}
}
