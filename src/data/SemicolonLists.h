#pragma once

#include <juce_core/juce_core.h>

/** The ";"-joined list form of the configuration (the contributors of an average, ...).
    No quoting: an element must not hold a ";". */

/** The elements in order, a ";" put before an element only when the text built so far is
    not empty: empty leading elements leave no separator ("", "a", "b" gives "a;b"). */
juce::String joinWithSemicolons (const juce::StringArray& elements);

/** The text cut at every ";": an empty text gives no element, "a;;b" gives "a", "", "b". */
juce::StringArray splitAtSemicolons (const juce::String& text);
