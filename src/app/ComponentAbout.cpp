/*
 * Builds the content of the About box once, in the constructor: the logo is drawn into an image,
 * then the labels and the Close button are created at fixed positions. After that, paint just
 * copies the image, and a click on Close looks up the enclosing dialog window and ends it. The
 * labels and the button are owned by the children array; the component tree merely refers to them.
 */
#include "app/ComponentAbout.h"

#include "app/VantorConstants.h"

namespace
{
const juce::String labelId { "Lbl" };

/** The product logo: a badge with a stylised response curve and the maker's word mark. */
juce::Image makeLogoImage()
{
    constexpr int h = 54;
    const juce::String wordMark { "VANTOR" };
    const auto wordFont = juce::Font (30.0f, juce::Font::bold).withExtraKerningFactor (0.12f);
    const auto wordGap = 10;
    // The width follows the measured word mark: 54 for the square badge, 10 for the gap, the
    // rounded text width and 4 spare pixels at the right.
    const auto w = h + wordGap + juce::roundToInt (wordFont.getStringWidthFloat (wordMark)) + 4;
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);

    const juce::Rectangle<float> badge (1.0f, 1.0f, (float) h - 2.0f, (float) h - 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF36C2FF), badge.getX(), badge.getY(),
                                             juce::Colour (0xFF1D4F8F), badge.getRight(), badge.getBottom(), false));
    g.fillRoundedRectangle (badge, 10.0f);

    // A "V" drawn as a decaying response: down into the notch and up again.
    juce::Path mark;
    const auto left = badge.getX() + 9.0f, right = badge.getRight() - 9.0f;
    const auto top = badge.getY() + 11.0f, bottom = badge.getBottom() - 10.0f;
    mark.startNewSubPath (left, top);
    for (int i = 1; i <= 24; ++i)
    {
        const auto t = (float) i / 24.0f;
        const auto x = left + (right - left) * t;
        // Depth goes 0, 1, 0 as t goes 0, 0.5, 1, which gives the V. The ripple fades towards the
        // tip: at t = 0.25 depth is 0.5 and the ripple 2 * sin (4.5) * 0.5, about -1 pixel; at t =
        // 0.5 it is 0, so the tip lies exactly on bottom.
        const auto depth = 1.0f - std::abs (2.0f * t - 1.0f);
        const auto ripple = 2.0f * std::sin (t * 18.0f) * (1.0f - depth);
        mark.lineTo (x, top + (bottom - top) * depth + ripple);
    }
    g.setColour (juce::Colours::white);
    g.strokePath (mark, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colour (0xFF8FA3B8));
    g.setFont (wordFont);
    g.drawText (wordMark, h + wordGap, 0, w - h - wordGap, h, juce::Justification::centredLeft, false);
    return image;
}
}

ComponentAbout::ComponentAbout()
{
    setName ("About " + vantor::kProductTitle);
    logo = makeLogoImage();
    buildContent();
}

ComponentAbout::~ComponentAbout() = default;

void ComponentAbout::addLabel (const juce::String& text, juce::Rectangle<int> bounds, const juce::Font& font)
{
    auto* label = new juce::Label ({}, text);
    // The array takes ownership; addAndMakeVisible does not.
    children.add (label);
    label->setComponentID (labelId);
    label->setJustificationType (juce::Justification::centred);
    label->setFont (font);
    label->setBounds (bounds);
    addAndMakeVisible (label);
}

void ComponentAbout::buildContent()
{
    if (built)
        return;
    built = true;

    // The size has to be set first, because the positions below are taken from getWidth and
    // getHeight.
    setSize (width, height);
    const auto w = getWidth(), h = getHeight();

    addLabel (vantor::kProductTitle, { 0, 70, w, 30 }, juce::Font (21.0f, juce::Font::bold));
    addLabel ("Version: " + vantor::getVersionText(), { 0, 104, w, 20 }, juce::Font (15.0f));
    addLabel (juce::String::fromUTF8 ("Copyright \xc2\xa9 Vantor. All rights reserved."), { 0, 192, w, 20 }, juce::Font (15.0f));
    addLabel ("Unauthorised use, distribution or duplication is prohibited.", { 0, 219, w, 20 }, juce::Font (15.0f));

    auto* close = new juce::TextButton ("Close");
    children.add (close);
    close->setComponentID (closeButtonId);
    close->setBounds (w / 2 - 30, h - 30, 60, 19);
    addAndMakeVisible (close);
    close->addListener (this);
}

void ComponentAbout::paint (juce::Graphics& g)
{
    // The logo covers y = 10 to 64 and so ends above the title label, which starts at 70.
    if (logo.isValid())
        g.drawImageAt (logo, getWidth() / 2 - logo.getWidth() / 2, 10);
}

void ComponentAbout::buttonClicked (juce::Button* button)
{
    if (button->getComponentID() != closeButtonId)
        return;

    // Null when the content sits in no dialog window; the click then does nothing.
    auto* dialog = findParentComponentOfClass<juce::DialogWindow>();
    if (dialog == nullptr)
        return;

    // The About command shows the box without a modal state; then Close closes the window
    // the way its title-bar button does.
    if (dialog->isCurrentlyModal (false))
        dialog->exitModalState (1);
    else
        dialog->closeButtonPressed();
}
