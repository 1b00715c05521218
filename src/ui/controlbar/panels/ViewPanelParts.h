#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

class IIconFactory;

/** What the two view panels share: their rimmed shape and their pair of plot-layout
    buttons. */
namespace ViewPanelParts
{
constexpr int outerColourId = 0x1500, innerColourId = 0x1501;
constexpr int buttonWidth = 58, buttonHeight = 19;

/** The panel's rectangle with its bottom-right corner rounded (r = min(half the size, 8)),
    filled in the outer colour, and the same shape 1 pixel inside in the inner colour. */
void paintPanel (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour outer, juce::Colour inner);

/** The look-and-feel's colour of that id, or the dark scheme's when no scheme set it. */
juce::Colour panelColour (juce::Component& component, int colourId);

/** The one-plot (an empty box) or two-plot (a box split across) picture. */
std::unique_ptr<juce::Drawable> makePlotPicture (int plots, juce::Colour colour);

/** The icon factory's empty box (first) and split box (second) in that colour, for a panel's
    plot buttons; null pictures when the factory gives none. */
std::pair<std::unique_ptr<juce::Drawable>, std::unique_ptr<juce::Drawable>> plotPicturesFrom (IIconFactory& factory,
                                                                                              juce::Colour colour);

/** "BtnPlot1" and "BtnPlot2": toggling picture buttons of radio group 1, the first on at the
    start, children of the panel that listens to them. Until the panel's owner gives
    pictures, they show a box and a split box in the button text colour. */
class PlotButtons
{
public:
    PlotButtons (juce::Component& panel, juce::Button::Listener& listener);

    juce::DrawableButton& getFirst() noexcept { return *first; }
    juce::DrawableButton& getSecond() noexcept { return *second; }
    bool isPlotButton (const juce::Button* button) const noexcept { return button == first.get() || button == second.get(); }

    /** The button (1 or 2) that a user press turned on; 0 when the press changed nothing: the
        radio group's report of the button it turned off, or a press on the button already on. */
    int pressed (const juce::Button* button);
    /** Turns button 1 or 2 on, or both off for 0, without notification. */
    void select (int button);

    /** A null picture keeps the one shown. */
    void setImages (std::unique_ptr<juce::Drawable> firstPicture, std::unique_ptr<juce::Drawable> secondPicture);
    /** Redraws the default pictures in the panel's current colours. */
    void lookAndFeelChanged();

private:
    juce::Component& panel;
    std::unique_ptr<juce::DrawableButton> first, second;
    int selected = 1;
    bool picturesGiven = false;
};
}
