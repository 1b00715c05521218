#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The analysis choice lists of the settings pages and global panels, with their item ids:
    an FFT size is its own id (1 the multi-time window "MTW", transfer functions only);
    averaging ids 1 "None" to 18 "Inf" (the averaging factory's index is the id - 2, "Inf"
    listed before "Fast" and "Slow"); smoothing ids 1 "None" and 2 "Octave" to 7 "1/48 Oct";
    banding ids 1 "None" and 3 "Oct" to 8 "1/48", with no id 2. */
namespace AnalysisChoices
{
    void addFFTSizes (juce::ComboBox& box, bool withMultiTimeWindow);
    void addAveragings (juce::ComboBox& box);
    void addSmoothings (juce::ComboBox& box);
    void addBandings (juce::ComboBox& box);
    /** The weighting library's names (built-in ones too), ids from 1. */
    void addWeightings (juce::ComboBox& box);

    /** Sizes the components to width x 20 where they stand, adds them to the parent and
        shows them; labels are left-justified. */
    void addControlsWithWidth (juce::Component& parent, std::initializer_list<juce::Component*> components, int width);
}
