/*
 * Paints the panel background and runs a pair of radio buttons that choose between two plot
 * layouts. PlotButtons remembers the last selection itself, so that pressed can tell a real change
 * from the other clicks its listener receives. It is not a component, so its panel has to pass on
 * clicks and look-and-feel changes. The default pictures are redrawn in new colours until
 * setImages has supplied one.
 */
#include "ui/controlbar/panels/ViewPanelParts.h"

#include "ui/widgets/IIconFactory.h"

namespace ViewPanelParts
{
namespace
{
juce::Path roundedCornerShape (juce::Rectangle<float> r, float radius)
{
    // The framework's own rounding factor, so that the corner matches its rounded rectangles.
    const float handle = radius * 0.45f;
    juce::Path path;
    path.startNewSubPath (r.getX(), r.getY());
    path.lineTo (r.getRight(), r.getY());
    path.lineTo (r.getRight(), r.getBottom() - radius);
    path.cubicTo (r.getRight(), r.getBottom() - handle, r.getRight() - handle, r.getBottom(), r.getRight() - radius, r.getBottom());
    path.lineTo (r.getX(), r.getBottom());
    path.closeSubPath();
    return path;
}

std::unique_ptr<juce::DrawableButton> makePlotButton (const juce::String& name, int connectedEdges)
{
    auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageOnButtonBackground);
    button->setClickingTogglesState (true);
    button->setRadioGroupId (1);
    button->setConnectedEdges (connectedEdges);
    return button;
}
}

void paintPanel (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour outer, juce::Colour inner)
{
    const auto area = bounds.toFloat();
    // The smallest limit wins: a 100 x 12 area gets min(50, 6, 8) = 6. The inner shape reuses this
    // radius.
    const float radius = juce::jmin (area.getWidth() / 2.0f, area.getHeight() / 2.0f, 8.0f);
    g.setColour (outer);
    g.fillPath (roundedCornerShape (area, radius));
    g.setColour (inner);
    g.fillPath (roundedCornerShape (area.reduced (1.0f), radius));
}

juce::Colour panelColour (juce::Component& component, int colourId)
{
    auto& lookAndFeel = component.getLookAndFeel();
    // Asking first matters because findColour can't report that an id was never set.
    if (lookAndFeel.isColourSpecified (colourId))
        return lookAndFeel.findColour (colourId);
    return juce::Colour (colourId == outerColourId ? 0xFF5A6470 : 0xFF35414D);
}

std::unique_ptr<juce::Drawable> makePlotPicture (int plots, juce::Colour colour)
{
    juce::Path path;
    path.addRectangle (4.0f, 4.0f, 28.0f, 12.0f);
    if (plots > 1)
    {
        // The dividing line at y = 10 halves the box, which spans 4 to 16.
        path.startNewSubPath (4.0f, 10.0f);
        path.lineTo (32.0f, 10.0f);
    }
    auto picture = std::make_unique<juce::DrawablePath>();
    picture->setPath (path);
    // Only the outline is stroked, so the button background shows through the box.
    picture->setFill (juce::FillType (juce::Colours::transparentBlack));
    picture->setStrokeFill (juce::FillType (colour));
    picture->setStrokeType (juce::PathStrokeType (1.0f));
    return picture;
}

std::pair<std::unique_ptr<juce::Drawable>, std::unique_ptr<juce::Drawable>> plotPicturesFrom (IIconFactory& factory,
                                                                                              juce::Colour colour)
{
    const auto tinted = [colour] (std::unique_ptr<ITintableDrawable> icon) -> std::unique_ptr<juce::Drawable>
    {
        if (icon == nullptr || icon->getDrawable() == nullptr)
            return nullptr;
        icon->setColour (colour);
        // The icon object owns its drawable and goes away when this lambda returns, so the caller
        // gets a copy that it owns.
        return icon->getDrawable()->createCopy();
    };
    return { tinted (factory.createEmptyBoxIcon()), tinted (factory.createSplitBoxIcon()) };
}

//==============================================================================
PlotButtons::PlotButtons (juce::Component& owner, juce::Button::Listener& listener)
    : panel (owner),
      first (makePlotButton ("BtnPlot1", juce::Button::ConnectedOnRight)),
      second (makePlotButton ("BtnPlot2", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight))
{
    // Set before the listener is added and without notification, so the panel hears nothing during
    // construction; it matches the initial selected = 1.
    first->setToggleState (true, juce::dontSendNotification);
    for (auto* button : { first.get(), second.get() })
    {
        button->addListener (&listener);
        panel.addAndMakeVisible (button);
    }
    lookAndFeelChanged();
}

int PlotButtons::pressed (const juce::Button* button)
{
    // With button 1 selected, a click on button 2 can report both: button 1 is now off and gives
    // 0, button 2 is on and gives 2. A second click on button 2 gives 0, since selected is already
    // 2.
    const int which = button == first.get() ? 1 : button == second.get() ? 2 : 0;
    if (which == 0 || ! button->getToggleState() || which == selected)
        return 0;
    selected = which;
    return which;
}

void PlotButtons::select (int button)
{
    // Any value other than 1 or 2 clears both. Updating selected here lets a later press on either
    // cleared button count as a change.
    selected = button == 1 || button == 2 ? button : 0;
    first->setToggleState (selected == 1, juce::dontSendNotification);
    second->setToggleState (selected == 2, juce::dontSendNotification);
}

void PlotButtons::setImages (std::unique_ptr<juce::Drawable> firstPicture, std::unique_ptr<juce::Drawable> secondPicture)
{
    // The button makes its own copy of the drawable, so the picture may be destroyed when this
    // method returns.
    if (firstPicture != nullptr)
        first->setImages (firstPicture.get());
    if (secondPicture != nullptr)
        second->setImages (secondPicture.get());
    // One picture is enough to stop the default redraw for both buttons, and a later call with two
    // nulls doesn't bring it back.
    picturesGiven = picturesGiven || firstPicture != nullptr || secondPicture != nullptr;
}

void PlotButtons::lookAndFeelChanged()
{
    if (picturesGiven)
        return;
    const auto ink = panel.findColour (juce::TextButton::textColourOffId);
    first->setImages (makePlotPicture (1, ink).get());
    second->setImages (makePlotPicture (2, ink).get());
}
}
