/*
 * Remembers the last text shown and its time to drop quick repeats.
 */
#include "app/CThrottledAlert.h"

#include "app/Localiser.h"

CThrottledAlert::CThrottledAlert (Clock clockToUse)
    : clock (clockToUse ? std::move (clockToUse) : Clock ([] { return juce::Time::currentTimeMillis(); }))
{
}

bool CThrottledAlert::show (const juce::String& text)
{
    if (text.isEmpty())
        return false;
    const auto now = clock();
    // The limit is inclusive and a dropped repeat leaves lastTime alone: shown at 0, repeats at
    // 600 and 1000 drop, 1001 shows.
    if (shownBefore && text == lastText && now - lastTime <= repeatWindowMs)
        return false;
    shownBefore = true;
    lastText = text;
    lastTime = now;
    Localiser::getInstance()->showAlertAsync (text, {}, false);
    return true;
}

bool CThrottledAlert::showKey (const juce::String& key)
{
    return show (Localiser::getInstance()->getText (key, Localiser::alertDefault));
}
