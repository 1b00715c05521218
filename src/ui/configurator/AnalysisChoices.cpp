/*
 * Appends fixed lists of choices, with explicit item ids, to combo boxes the caller owns. No box
 * is cleared and no item selected here, so a box should arrive empty and the caller sets the first
 * choice. In several lists the id differs from the position, so a choice has to be read and set by
 * id, not by index.
 */
#include "ui/configurator/AnalysisChoices.h"

#include "dsp/OptionNames.h"
#include "traces/WeightingCurveLibrary.h"

void AnalysisChoices::addFFTSizes (juce::ComboBox& box, bool withMultiTimeWindow)
{
    if (withMultiTimeWindow)
        box.addItem (OptionNames::multiTimeWindow, 1);
    // Halving from 32768 to 128 gives nine entries, largest first; none of these ids can meet the
    // 1 used above.
    for (int size = 32768; size >= 128; size /= 2)
        box.addItem (OptionNames::sizeLabel (size), size);
}

void AnalysisChoices::addAveragings (juce::ComboBox& box)
{
    // Ids follow the averaging factory (id - 2 is its index), so "Inf" (18) comes before
    // "Fast" (16) and "Slow" (17) in the list.
    const auto& names = OptionNames::averagingNames();
    const int ids[] { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 16, 17 };
    // The shorter list ends the loop, so a name with no id here is not offered.
    for (int i = 0; i < names.size() && i < (int) std::size (ids); ++i)
        box.addItem (names[i], ids[i]);
}

void AnalysisChoices::addSmoothings (juce::ComboBox& box)
{
    box.addItem ("None", 1);
    const char* names[] { "1/48 Oct", "1/24 Oct", "1/12 Oct", "1/6 Oct", "1/3 Oct", "Octave" };
    // Ids run against the order of the list: i = 0 gives "1/48 Oct" id 7.
    for (int i = 0; i < 6; ++i)
        box.addItem (names[i], 7 - i);
}

void AnalysisChoices::addBandings (juce::ComboBox& box)
{
    box.addItem ("None", 1);
    const char* names[] { "Oct", "1/3", "1/6", "1/12", "1/24", "1/48" };
    for (int i = 0; i < 6; ++i)
        box.addItem (names[i], i + 3);
}

void AnalysisChoices::addWeightings (juce::ComboBox& box)
{
    box.addItemList (WeightingCurveLibrary::getInstance()->getNames (false), 1);
}

void AnalysisChoices::addControlsWithWidth (juce::Component& parent, std::initializer_list<juce::Component*> components, int width)
{
    for (auto* component : components)
    {
        component->setSize (width, 20);
        parent.addAndMakeVisible (component);
        if (auto* label = dynamic_cast<juce::Label*> (component))
            label->setJustificationType (juce::Justification::centredLeft);
    }
}
