/*
 * Lays out and paints one input strip: two labels, a level meter in a rounded well, a polarity
 * button and, for devices with gain control, a gain slider and phantom button. The last two exist
 * from the start but stay hidden until showGainControls(). Each layout places the children and
 * stores the well's rectangle, which paint() then fills behind the meter. Clicks and slider moves
 * are passed to the listener, if there is one, and change no device here.
 */
#include "ui/audio/MeterComponent.h"

namespace
{
const juce::Colour switchedOnColour { 0xffea0012 };

// Colour ids of the colour scheme: the strip's fill and outline.
constexpr int firstColourId = 0x1690;
constexpr int secondColourId = 0x1691;
}

MeterComponent::MeterComponent()
{
    setName ("Input Meter");

    for (auto* label : { &deviceLabel, &channelLabel })
    {
        label->setLookAndFeel (&labelLook);
        addAndMakeVisible (label);
    }

    meter.vertical = 1;
    meter.setZones (CMeterCtrl::inputLevelZones());
    meter.setLevel (-300.0f);
    addAndMakeVisible (meter);

    sliderLook.drawScale = false;
    // Whole steps from 0 to 50, so the cast to int in sliderValueChanged() loses nothing.
    gainSlider.setRange (0.0, 50.0, 1.0);
    gainSlider.setSliderStyle (juce::Slider::LinearVertical);
    gainSlider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 50, 20);
    gainSlider.setLookAndFeel (&sliderLook);
    gainSlider.addListener (this);
    addChildComponent (gainSlider);

    // The button switches its state before it calls the listener, so buttonClicked() reads the new
    // state.
    phantomButton.setClickingTogglesState (true);
    phantomButton.setColour (juce::TextButton::buttonOnColourId, switchedOnColour);
    phantomButton.addListener (this);
    addChildComponent (phantomButton);

    polarityButton.setClickingTogglesState (true);
    // Drawn on a button background, so it takes the text button's "on" colour.
    polarityButton.setColour (juce::TextButton::buttonOnColourId, switchedOnColour);
    polarityButton.addListener (this);
    addAndMakeVisible (polarityButton);

    takeColours();
}

MeterComponent::~MeterComponent()
{
    // The looks are members of this strip, and JUCE requires that no component still uses a look
    // when it is destroyed.
    gainSlider.setLookAndFeel (nullptr);
    for (auto* label : { &deviceLabel, &channelLabel })
        label->setLookAndFeel (nullptr);
}

void MeterComponent::setVertical (bool shouldBeVertical)
{
    vertical = shouldBeVertical;
    // Called directly, because a new orientation alone does not change the bounds and so would
    // cause no layout.
    resized();
    repaint();
}

void MeterComponent::showGainControls()
{
    gainControls = true;
    gainSlider.setVisible (true);
    phantomButton.setVisible (true);
    resized();
}

void MeterComponent::resized()
{
    meter.vertical = vertical ? 1 : 0;
    // An empty strip (the array shrinking to nothing before the window closes) has no layout.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    if (vertical)
        layOutVertically (getWidth(), getHeight());
    else
        layOutHorizontally (getWidth(), getHeight());
}

// Integer arithmetic throughout, as the nominal 100 x 200 and 300 x 100 strips are drawn.
void MeterComponent::layOutVertically (int w, int h)
{
    // The margin grows with the strip: 5 at a width of 100, 15 at 300, and never reaching 20. The
    // width is above 0 here, as resized() has checked.
    const int m = 20 - 1500 / w;
    deviceLabel.setBounds (m, m, w - 2 * m, 20);
    channelLabel.setBounds (m, 2 * m + 20, w - 2 * m, 20);
    const int top = 3 * m + 40;
    const int mw = (w - 3 * m) * 5 / 16;
    // Leaves a margin above and below the row of buttons, which is 19 high: at 100 x 200 the well
    // runs from 55 to 171 and the buttons start at 176.
    const int mh = h - 2 * m - top - 19;

    int x = (w - mw) / 2;
    if (gainControls)
    {
        gainSlider.setSliderStyle (juce::Slider::LinearVertical);
        gainSlider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 45, 20);
        gainSlider.setBounds (m, top, 50, mh);
        phantomButton.setBounds (m, h - m - 19, 45, 19);
        // Centres the well in the space right of the gain column: at width 100 the well is 26 wide
        // and moves from 37 to 62.
        x = (m + 45) + ((w - mw) - (m + 45)) / 2;
    }
    well = juce::Rectangle<int> (x, top, mw, mh).toFloat();
    meter.setBounds (x + 4, top + 10, mw - 8, mh - 20);
    polarityButton.setBounds (x + (mw - 45) / 2, h - m - 19, 45, 19);
}

void MeterComponent::layOutHorizontally (int w, int h)
{
    const int m = 20 - 1500 / h;
    const int lw = juce::jmin ((w - 2 * m - 10) / 2, 140);
    deviceLabel.setBounds (m, m, lw, 20);
    channelLabel.setBounds (m + lw + 10, m, lw, 20);
    // The slider's current text box width, 50 from the constructor or 45 once an upright layout
    // with gain controls has run, also sets the width of both buttons.
    const int tw = gainSlider.getTextBoxWidth();
    const int mh = (h - 5 * m) / 2;
    const int wellWidth = w - 3 * m - tw;

    int y = (h - mh - m - 20) / 2 + m + 20;
    if (gainControls)
    {
        phantomButton.setBounds (m, h - m - 23, tw, 18);
        gainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
        gainSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, tw, 20);
        gainSlider.setBounds (tw + 2 * m, h - m - 28, w - 3 * m - tw, 28);
        // Moves the well up to make room for the slider: at 300 x 100 it starts at 30 instead of
        // 44 and ends at 67, where the slider begins.
        y = (h - 2 * m - mh - 42) / 2 + m + 20;
    }
    well = juce::Rectangle<int> (m, y, wellWidth, mh).toFloat();
    meter.setBounds (m + 10, y + 4, wellWidth - 20, mh - 8);
    polarityButton.setBounds (w - tw - m, (mh - 18) / 2 + y, tw, 18);
}

void MeterComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (secondColour);
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), 10.0f, 1.0f);
    g.setColour (firstColour);
    g.fillRoundedRectangle (2.0f, 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f), 5.0f);
    g.setColour (trackColour);
    g.fillRoundedRectangle (well, 12.0f);
}

void MeterComponent::lookAndFeelChanged()
{
    takeColours();
    repaint();
}

void MeterComponent::takeColours()
{
    // The labels have a look of their own, so the colours of the strip's look are copied into
    // them; the other three are kept for paint().
    auto& look = getLookAndFeel();
    firstColour = look.findColour (firstColourId);
    secondColour = look.findColour (secondColourId);
    trackColour = look.findColour (juce::Slider::trackColourId);
    for (auto* label : { &deviceLabel, &channelLabel })
    {
        label->setColour (juce::Label::backgroundColourId, look.findColour (juce::ComboBox::backgroundColourId));
        label->setColour (juce::Label::textColourId, look.findColour (juce::ComboBox::textColourId));
    }
}

void MeterComponent::buttonClicked (juce::Button* button)
{
    if (listener == nullptr)
        return;
    if (button == &phantomButton && gainControls)
        listener->phantomPowerToggled (this, phantomButton.getToggleState());
    else if (button == &polarityButton)
        listener->polarityToggled (this, polarityButton.getToggleState());
}

void MeterComponent::sliderValueChanged (juce::Slider*)
{
    if (listener != nullptr && gainControls)
        listener->gainStepChanged (this, (int) gainSlider.getValue());
}
