/*
 * Words how full a buffer is; 5 minutes at 50 % become 150.0 seconds before wording.
 */
#include "ui/widgets/LeqBufferText.h"

juce::String leqBufferText (int minutes, int fillPercent)
{
    if (fillPercent >= 100)
        return "Leq buffer full";
    const double seconds = minutes * 60.0 * fillPercent / 100.0;
    return "Leq buffer: " + juce::RelativeTime (seconds).getDescription ("0") + " of " + juce::String (minutes) + " min(s)";
}
