/*
 * Draws a level as a bar running through coloured zones, each taking its share of the meter's
 * length. setZones fixes the range, setLevel clamps the level into it, and paint turns both into
 * pixels. One lock guards the values they share, and paint holds it throughout, so a frame never
 * mixes old and new values. Zones should be set before levels, since a level is clamped only
 * against the range in force when it arrives.
 */
#include "ui/widgets/CMeterCtrl.h"

#include <cmath>

CMeterCtrl::CMeterCtrl (const juce::String& componentName)
    : juce::Component (componentName)
{
    backgroundColour = contrastingLabelColour();
    // An opaque meter repaints alone, without what lies behind it (a meter cell's frame).
    setOpaque (backgroundColour.isOpaque());
}

juce::Colour CMeterCtrl::contrastingLabelColour() const
{
    // The full amount gives black for a bright text colour and white for a dark one.
    return findColour (juce::Label::textColourId).contrasting (1.0f);
}

void CMeterCtrl::setLevel (float levelDb)
{
    {
        // With a range of -100 to 0.1, a level of -120 is stored as -100 and a level of 3 as 0.1.
        const juce::ScopedLock sl (lock);
        if (levelDb < bottom)
            level = bottom;
        else if (levelDb > top)
            level = top;
        else
            level = levelDb;   // also a NaN, which neither comparison catches
    }
    repaint();
}

float CMeterCtrl::getLevel() const
{
    const juce::ScopedLock sl (lock);
    return level;
}

void CMeterCtrl::setZones (const std::vector<MeterSegment>& newZones)
{
    // An empty list keeps the current zones, whereas a list refused below removes them.
    if (newZones.empty())
        return;
    {
        const juce::ScopedLock sl (lock);
        double sum = 0.0;
        for (const auto& zone : newZones)
            sum += zone.share;
        // The shares partition the length; decimal shares such as 0.2 + 0.5 + 0.2 + 0.1 miss
        // 1 by a rounding step, so only a real gap or overlap is refused.
        zones = std::abs (sum - 1.0) <= shareTolerance ? newZones : std::vector<MeterSegment>();

        // After a refused list the span stays 0, which keeps paint from drawing a bar.
        span = 0.0f;
        top = 0.0f;
        if (! zones.empty())
        {
            // Reading the ends from the first and last zone requires the zones to be ordered from
            // lowest to highest level.
            bottom = zones.front().startLevel;
            top = zones.back().endLevel;
            span = std::abs (bottom - top);
            // Done after the span is taken: zones from -100 to 0 give a span of 100 and a top of
            // 0.1, so a level of 0.05 is kept instead of being cut to 0.
            if (top == 0.0f)
                top = 0.1f;
        }
    }
    repaint();
}

int CMeterCtrl::getNumZones() const
{
    const juce::ScopedLock sl (lock);
    return (int) zones.size();
}

MeterSegment CMeterCtrl::getZone (int index) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (index, (int) zones.size()) ? zones[(size_t) index] : MeterSegment();
}

MeterSegment CMeterCtrl::getFirstZone() const { return getZone (0); }
// Without zones the index is -1, for which getZone returns a default segment.
MeterSegment CMeterCtrl::getLastZone() const  { return getZone (getNumZones() - 1); }

float CMeterCtrl::getTop() const    { const juce::ScopedLock sl (lock); return top; }
float CMeterCtrl::getBottom() const { const juce::ScopedLock sl (lock); return bottom; }

void CMeterCtrl::setText (const juce::String& newText)
{
    { const juce::ScopedLock sl (lock); text = newText; }
    repaint();
}

// These four setters do not repaint; a new value shows at the next paint.
void CMeterCtrl::setOverThreshold (float levelDb)     { const juce::ScopedLock sl (lock); overThreshold = levelDb; }
void CMeterCtrl::setOverColour (juce::Colour colour)   { const juce::ScopedLock sl (lock); overColour = colour; }
void CMeterCtrl::setOutlineColour (juce::Colour colour) { const juce::ScopedLock sl (lock); outlineColour = colour; }
void CMeterCtrl::setTextColour (juce::Colour colour)   { const juce::ScopedLock sl (lock); textColour = colour; }

juce::Colour CMeterCtrl::getBackgroundColour() const
{
    const juce::ScopedLock sl (lock);
    return backgroundColour;
}

void CMeterCtrl::addClickListener (Listener* listener)    { const juce::ScopedLock sl (lock); clickListeners.addIfNotAlreadyThere (listener); }
void CMeterCtrl::removeClickListener (Listener* listener) { const juce::ScopedLock sl (lock); clickListeners.removeAllInstancesOf (listener); }

void CMeterCtrl::lookAndFeelChanged()
{
    { const juce::ScopedLock sl (lock); backgroundColour = contrastingLabelColour(); }
    setOpaque (backgroundColour.isOpaque());
    repaint();
}

void CMeterCtrl::mouseDown (const juce::MouseEvent&)
{
    const juce::ScopedLock sl (lock);
    // Listeners run with the lock held. The lock is re-entrant, so a listener may call setLevel or
    // setText, but other threads wait until it returns.
    for (auto* listener : clickListeners)
        listener->meterClicked (this);
}

void CMeterCtrl::paint (juce::Graphics& g)
{
    const juce::ScopedLock sl (lock);
    const bool upright = vertical == 1;
    // Length runs along the level and thickness across it, so the bar is computed the same way for
    // both orientations.
    const int length = upright ? getHeight() : getWidth();
    const int thickness = upright ? getWidth() : getHeight();

    g.fillAll (backgroundColour);
    // At or above the threshold the whole meter takes the over colour, without zones, outline or
    // text.
    if (level >= overThreshold)
    {
        g.fillAll (overColour);
        return;
    }

    // A NaN level fails this comparison and the threshold test above, so no bar is drawn.
    if (level > bottom && span != 0.0f)
    {
        // An upright meter draws the same strip turned by 270 degrees and moved down by its
        // height, so the level grows upwards from the bottom edge.
        const juce::Graphics::ScopedSaveState state (g);
        if (upright)
            g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 1.5f).translated (0.0f, (float) getHeight()));

        int x = 0;
        for (const auto& zone : zones)
        {
            g.setColour (zone.startColour);
            // Zones below the level are drawn whole and the first one not reached ends the bar.
            // With inputLevelZones, a length of 200 and a level of -36, the first zone fills 40
            // pixels and the second 0.5 * 23 / 46 * 200 = 50, so the bar ends at 90.
            const bool filled = level >= zone.endLevel;
            // A level in the 1 dB gap before a zone's start fills none of it.
            const int segment = filled ? (int) (zone.share * (float) length)
                                       : juce::jmax (0, (int) (zone.share * (level - zone.startLevel)
                                                               / std::abs (zone.endLevel - zone.startLevel) * (float) length));
            g.fillRect (x, 0, segment, thickness);
            x += segment;
            if (! filled)
                break;
        }
    }

    if (! zones.empty())
    {
        g.setColour (backgroundColour.contrasting (0.25f));
        int p = 0;
        // The last zone ends at the meter's edge and gets no line. Shares of 0.2, 0.5, 0.2 and 0.1
        // over 200 pixels put lines at 40, 140 and 180, rounded down zone by zone like the bar, so
        // that they meet its colour changes.
        for (size_t i = 0; i + 1 < zones.size(); ++i)
        {
            p += (int) (zones[i].share * (float) length);
            if (upright)
                g.fillRect (0, length - p, thickness, 1);
            else
                g.fillRect (p, 0, 1, thickness);
        }
    }

    g.setColour (outlineColour);
    g.drawRect (getLocalBounds(), 1);

    if (text.isNotEmpty())
    {
        g.setFont (font);
        g.setColour (textColour);
        g.drawText (text, juce::Rectangle<int> (5, 0, length, thickness), juce::Justification::centredLeft, true);
    }
}

std::vector<MeterSegment> CMeterCtrl::inputLevelZones()
{
    const auto zone = [] (juce::uint32 argb, float from, float to, float share)
    {
        return MeterSegment { juce::Colour (argb), juce::Colour (argb), from, to, share };
    };
    // The scale is uneven: over 200 pixels the lowest zone shows 40 dB in 40 pixels, the highest 6
    // dB in 20. The shares must add up to 1, or setZones refuses the list.
    return { zone (0xff006400, -100.0f, -60.0f, 0.2f), zone (0xff04b104, -59.0f, -13.0f, 0.5f),
             zone (0xffcbc902, -12.0f, -7.0f, 0.2f), zone (0xffd53535, -6.0f, 0.0f, 0.1f) };
}
