#pragma once

#include "ui/widgets/MeterSegment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A bar meter made of coloured zones: a level in dB fills the zones from the bottom end up
    to that level, each zone in its own colour, with a 1-pixel separator between zones. A
    level at or above the over threshold paints the whole meter in the over colour.

    The zones give the range: from the first zone's start level to the last zone's end level
    (a top of exactly 0 dB is kept as 0.1 so that the default over threshold of 1.0 is never
    reached from within the range). Zones whose shares do not add up to 1.0 (within
    shareTolerance) are dropped and the meter stays empty.

    With an opaque background the meter is opaque: a new level repaints the meter alone.

    Threads: setLevel and setZones may come from any thread; a lock keeps them apart from
    paint. The owner sets the vertical flag before showing the meter. */
class CMeterCtrl : public juce::Component
{
public:
    /** Told of every mouse press on the meter. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void meterClicked (CMeterCtrl* meter) = 0;
    };

    explicit CMeterCtrl (const juce::String& componentName);

    /** The level clamped to [bottom, top] (a NaN is kept as it is), then a repaint. */
    void setLevel (float levelDb);
    float getLevel() const;

    /** Takes the zones when their shares add up to 1 within shareTolerance (else keeps none);
        an empty list changes nothing. */
    void setZones (const std::vector<MeterSegment>& zones);
    /** The input-level zones of the calibration dialog and the input meters, bottom to top:
        dark green -100..-60, green -59..-13, yellow -12..-7, red -6..0 dB. */
    static std::vector<MeterSegment> inputLevelZones();
    int getNumZones() const;
    /** A copy of the zone, or a default zone for an index out of range. */
    MeterSegment getZone (int index) const;
    MeterSegment getFirstZone() const;
    MeterSegment getLastZone() const;
    float getTop() const;
    float getBottom() const;

    void setText (const juce::String& text);
    void setOverThreshold (float levelDb);
    void setOverColour (juce::Colour colour);
    void setOutlineColour (juce::Colour colour);
    void setTextColour (juce::Colour colour);
    juce::Colour getBackgroundColour() const;

    void addClickListener (Listener* listener);
    void removeClickListener (Listener* listener);

    static constexpr double shareTolerance = 1.0e-6;

    /** 0 horizontal (the level grows to the right), 1 vertical (it grows upwards). */
    int vertical = 0;

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    juce::Colour contrastingLabelColour() const;

    mutable juce::CriticalSection lock;
    juce::String text;
    float level = 0.0f;            // dB
    float overThreshold = 1.0f;    // dB
    float span = 0.0f;
    float top = 0.0f;              // dB
    float bottom = 0.0f;           // dB
    juce::Colour overColour { 0xffff0000 };
    juce::Colour backgroundColour;
    juce::Colour outlineColour { 0x00000000 };
    juce::Colour textColour { 0xfffbfbfb };
    juce::Font font { 15.0f };
    std::vector<MeterSegment> zones;
    juce::Array<Listener*> clickListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CMeterCtrl)
};
