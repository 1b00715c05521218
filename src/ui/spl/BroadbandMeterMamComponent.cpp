/*
 * Shows the readings of a maximum-average model and sends the user's device choice back to it.
 * setModel() registers the component for both settings and level events, then pulls the settings
 * once through modelChanged(); after that the level callbacks write straight into the labels,
 * squares and buffer bar. The status line is shared by the warning, violation, normal and range
 * callbacks, the latest of which decides what it shows. The layout depends on the title text and
 * the logo, so resized() is also run when either of them is replaced.
 */
#include "ui/spl/BroadbandMeterMamComponent.h"

#include "ui/widgets/LeqBufferText.h"
#include "ui/widgets/IIconFactory.h"

namespace BroadbandMeter
{
namespace
{
constexpr juce::uint32 grey = 0xff808080;
constexpr juce::uint32 statusYellow = 0xffffff00;
constexpr juce::uint32 violationRed = 0xffff0000;
}

/** Draws an icon stretched over its bounds. */
class MamComponent::IconComponent : public juce::Component
{
public:
    explicit IconComponent (std::unique_ptr<ITintableDrawable> d) : drawable (std::move (d))
    {
        // The icon covers part of the level digits, so clicks on it have to fall through to the
        // display's mouseDown().
        setInterceptsMouseClicks (false, false);
    }
    void setTint (juce::Colour colour)
    {
        drawable->setColour (colour);
        repaint();
    }
    void paint (juce::Graphics& g) override { drawable->drawWithin (g, getLocalBounds().toFloat()); }

private:
    std::unique_ptr<ITintableDrawable> drawable;
};

MamComponent::MamComponent()
{
    title.setJustificationType (juce::Justification::centred);
    // The labels let clicks through, so that a click on the text still reaches mouseDown() here.
    title.setInterceptsMouseClicks (false, false);
    selector.setLookAndFeel (&selectorLook);
    selector.addListener (this);
    level.setJustificationType (juce::Justification::centred);
    level.setColour (juce::Label::textColourId, juce::Colour (levelGreen));
    level.setInterceptsMouseClicks (false, false);
    status.setJustificationType (juce::Justification::centred);
    status.setColour (juce::Label::textColourId, juce::Colour (grey));
    status.setInterceptsMouseClicks (false, false);
    type.setJustificationType (juce::Justification::centred);
    type.setInterceptsMouseClicks (false, false);
    for (auto* child : std::initializer_list<juce::Component*> { &title, &selector, &level, &type, &bubbleTrigger, &fillBar, &squares })
        addAndMakeVisible (child);
    // Added hidden, unlike the other children; the warning, violation and under-range callbacks
    // show it.
    addChildComponent (status);
    lookAndFeelChanged();
}

MamComponent::~MamComponent()
{
    detach();
    // selectorLook is declared after selector and so is destroyed first; without this the selector
    // would still point to a dead look-and-feel.
    selector.setLookAndFeel (nullptr);
}

juce::Component* MamComponent::getWarningIcon() { return warningIcon.get(); }

// Undoes both registrations made in setModel(). It does nothing when no model is attached, so the
// destructor and setModel() can call it without a check.
void MamComponent::detach()
{
    if (attached == nullptr)
        return;
    attached->removeLevelListener (this);
    attached->removeListener (this);
    attached = nullptr;
}

void MamComponent::setModel (IDataModel* model)
{
    IMamModel* found = nullptr;
    // Returning before detach() means that a null or unsuitable model leaves the current one
    // attached.
    if (model == nullptr || model->getModel (found) != IDataModel::ok)
        return;
    // Detaching first also keeps the component from being registered twice when the same model is
    // set again.
    detach();
    IModeledObject::setModel (found);
    attached = found;
    attached->addListener (this);
    attached->addLevelListener (this);
    modelChanged (attached);
}

void MamComponent::setDevices (const std::vector<std::pair<juce::String, juce::String>>& devices)
{
    // The selection is restored by device name and not by position, so it survives a reordered
    // list. No notification is sent, as the model's device has not changed.
    const auto remembered = selector.getSelectedValue();
    selector.clearItemsAndValues();
    // The channel name is the text shown, while the device name is the value handed to the model.
    for (const auto& [deviceName, channelName] : devices)
        selector.addItemWithValue (channelName, deviceName);
    if (remembered)
        selector.selectValue (*remembered, juce::dontSendNotification);
}

void MamComponent::setIconSource (IIconFactory* icons)
{
    if (icons == nullptr)
        return;
    logo = icons->createIcon (1);
    if (auto warningDrawable = icons->createIcon (2))
    {
        warningIcon = std::make_unique<IconComponent> (std::move (warningDrawable));
        // Half transparent, because the icon lies on top of the level digits and they must stay
        // readable.
        warningIcon->setAlpha (0.5f);
        addChildComponent (*warningIcon);
    }
    // The new logo has no text colour yet, and neither icon has a place in the layout: the first
    // call tints the logo, the second works out the bounds.
    lookAndFeelChanged();
    resized();
}

// The colours are set on the selector itself because it uses selectorLook, which would otherwise
// supply its own colours instead of those of the default look-and-feel.
void MamComponent::lookAndFeelChanged()
{
    auto& laf = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto text = laf.findColour (juce::Label::textColourId);
    selector.setColour (juce::ComboBox::textColourId, text);
    selector.setColour (juce::ComboBox::arrowColourId, text);
    selector.setColour (juce::ComboBox::backgroundColourId, laf.findColour (juce::Label::backgroundColourId));
    if (logo != nullptr)
        logo->setColour (text);
    repaint();
}

void MamComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    const int m = (int) frame.getLineThickness() + 1;
    // The height inside the margin is split into eight rows of d pixels: title 1, level 3, status
    // 1, limit rule 1, squares 2. With H = 166 and m = 3, d is 20 and the level spans y = 23 to
    // 83.
    const int d = (H - 2 * m) / 8;
    const int b = W - 2 * m;

    title.setBounds (m, m, b, d);
    float factor = 0.8f;
    titleFont = juce::Font (factor * (float) d);
    // Shrinks the title font in steps of 0.05 d until the text fits the width; the lower bound on
    // the factor ends the loop for a title that cannot fit.
    while (b > 0 && factor > 0.05f && titleFont.getStringWidth (title.getText()) > b)
    {
        factor -= 0.05f;
        titleFont = juce::Font (factor * (float) d);
    }
    title.setFont (titleFont);
    const int titleWidth = titleFont.getStringWidth (title.getText());

    logoBounds = {};
    if (logo != nullptr)
    {
        const auto drawn = logo->getDrawableBounds();
        if (drawn.getWidth() > 0.0f && drawn.getHeight() > 0.0f)
        {
            int h = (int) (titleFont.getAscent() * 1.1f);
            int v = (int) ((float) h * drawn.getWidth() / drawn.getHeight());
            const int s = (b - titleWidth) / 2;
            const int at = m + d / 10;
            // s is the free space left of the centred title. If the logo would run into the title,
            // its width is cut and its height follows from the aspect ratio: with d = 20, s = 20
            // and a logo twice as wide as high, v becomes 16 and h 8.
            if (s < at + v)
            {
                v = s - 2 * (d / 10);
                h = (int) ((float) v * drawn.getHeight() / drawn.getWidth());
            }
            // A logo lower than a quarter row gets empty bounds, which paintOverChildren() takes
            // as a sign not to draw it. This also catches a negative size when there is no room at
            // all.
            logoBounds = h < d / 4 ? juce::Rectangle<int> (at, at, 0, 0) : juce::Rectangle<int> (at, at, v, h);
        }
    }

    const int g = juce::jmax (d / 3, 20);
    selectorFont = juce::Font (0.8f * (float) g);
    selectorLook.setComboFont (selectorFont);
    // The extra g pixels beside the text leave a square for the arrow.
    const int w = selectorFont.getStringWidth (selector.getText()) + g;
    selector.setBounds (b - w, (d - g) / 2 + m, w, g);
    // The selector must fit beside the centred title: with b = 300 and a title 100 wide it may
    // take up to 99 pixels. Otherwise it is hidden and the title moves to the right.
    const bool selectorFits = w < (b - titleWidth) / 2;
    selector.setVisible (selectorFits);
    title.setJustificationType (selectorFits ? juce::Justification::centred : juce::Justification::centredRight);

    level.setBounds (0, m + d, b, 3 * d);
    levelFont = juce::Font (0.9f * (float) (3 * d));
    level.setFont (levelFont);
    if (warningIcon != nullptr)
        warningIcon->setBounds ((b - 3 * d) / 2 + m, m + d, 3 * d, 3 * d);
    status.setBounds (0, m + 4 * d, b, d);
    status.setFont (titleFont);
    type.setBounds (m, m + 5 * d, b, d);
    type.setFont (titleFont);

    const int O = 2 * d / 10;
    squares.setBounds (m + O, m + 6 * d + O, b - 2 * O, 2 * d - 2 * O);
    // The buffer bar lies in the gap of O pixels above the squares. For d = 80, O is 16, t is 4
    // and R is 10, so the bar takes pixels 6 to 10 of the gap, its middle. In small layouts it
    // sits at least 4 pixels above the squares.
    const int t = O > 7 ? 2 * d / 40 : 1;
    const int R = O / 2 + t / 2;
    fillBar.setBounds (m + O, m + 6 * d + O - (R < 5 ? 4 : R), b - 2 * O, t);
    bubbleTrigger.setBounds (m + O, m + 6 * d, b - 2 * O, O);
}

void MamComponent::paintOverChildren (juce::Graphics& g)
{
    // The aspect ratio is already in logoBounds, so stretching to fit does not distort the logo.
    if (logo != nullptr && ! logoBounds.isEmpty())
        logo->getDrawable()->drawWithin (g, logoBounds.toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void MamComponent::mouseDown (const juce::MouseEvent& event)
{
    if (listener == nullptr)
        return;
    if (event.mods.isRightButtonDown())
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Reset Leq Buffers for this Input");
        // show() waits until the menu closes and returns 0 if it was dismissed, so the reset needs
        // an explicit choice.
        if (menu.show() == 1)
            listener->mamLeqResetRequested();
        return;
    }
    if (event.mods.isLeftButtonDown())
        listener->mamClicked();
}

void MamComponent::comboBoxChanged (juce::ComboBox*)
{
    // The device goes to the model by name. The selections made in this class send no
    // notification, so a model change does not come back here as a user choice.
    if (auto value = selector.getSelectedValue(); value && attached != nullptr)
        attached->setDeviceName (*value);
}

void MamComponent::modelChanged (IDataModel*)
{
    if (attached == nullptr)
        return;
    if (attached->getVenue() != title.getText())
    {
        // The title's width decides its font size, the logo's size and whether the selector fits,
        // so new text needs a new layout.
        title.setText (attached->getVenue(), juce::dontSendNotification);
        resized();
    }
    const auto value = selector.getSelectedValue();
    // If the model's device is not in the list, the item with id 1 is shown, without telling the
    // model.
    if (! value || *value != attached->getDeviceName())
        if (! selector.selectValue (attached->getDeviceName(), juce::dontSendNotification))
            selector.setSelectedId (1, juce::dontSendNotification);
    const int newLimit = (int) attached->getLimit();
    if (attached->getWeighting() != weightingName || attached->getPeriod() != period || newLimit != limit)
    {
        weightingName = attached->getWeighting();
        period = attached->getPeriod();
        limit = newLimit;
        rewriteType();
    }
}

void MamComponent::rewriteType()
{
    // Weighting "A", period 10 and limit 99 give "Limit: LAeq 10 min @ 99dB"; an empty weighting
    // or "None" gives "Leq".
    const auto weighting = weightingName.isEmpty() || weightingName == "None" ? juce::String() : weightingName;
    type.setText ("Limit: L" + weighting + "eq " + juce::String (period) + " min @ " + juce::String (limit) + "dB",
                  juce::dontSendNotification);
}

void MamComponent::levelChanged (float levelDb)
{
    level.setText (juce::String (levelDb, 1), juce::dontSendNotification);
}

void MamComponent::positionChanged (int position)
{
    squares.setPosition (position);
}

void MamComponent::showWarningIcon (juce::uint32 colour)
{
    if (warningIcon == nullptr)
        return;
    warningIcon->setTint (juce::Colour (colour));
    warningIcon->setVisible (true);
}

void MamComponent::warning (bool shortTermAboveLimit)
{
    status.setText (shortTermAboveLimit ? "You are pushing the Leq limit. Please stay in the \"green squares\" to avoid limit violation!"
                                        : "Do not increase SPL!",
                    juce::dontSendNotification);
    // The digits stay green in a warning; the status text and icon alone turn yellow.
    level.setColour (juce::Label::textColourId, juce::Colour (levelGreen));
    status.setColour (juce::Label::textColourId, juce::Colour (statusYellow));
    status.setVisible (true);
    showWarningIcon (0xffffff00);
}

void MamComponent::violation (bool shortTermAboveLimit)
{
    status.setText (shortTermAboveLimit ? "!!! LIMIT VIOLATION Stay in the \"green squares\" to reduce the sound level."
                                        : "!!! LIMIT VIOLATION Do not increase the sound level!!!",
                    juce::dontSendNotification);
    level.setColour (juce::Label::textColourId, juce::Colour (violationRed));
    status.setColour (juce::Label::textColourId, juce::Colour (violationRed));
    status.setVisible (true);
    showWarningIcon (0xffff2200);
    // The icon is visible at once and then toggles on each tick, so a full blink takes two timer
    // periods.
    startTimer (blinkMilliseconds);
}

void MamComponent::normal()
{
    // If the timer kept running, its next tick would bring the hidden icon back.
    stopTimer();
    level.setColour (juce::Label::textColourId, juce::Colour (levelGreen));
    status.setVisible (false);
    if (warningIcon != nullptr)
        warningIcon->setVisible (false);
}

void MamComponent::underRange()
{
    // Greys the digits and the status line but leaves the icon and its timer as they are.
    level.setColour (juce::Label::textColourId, juce::Colour (grey));
    status.setColour (juce::Label::textColourId, juce::Colour (grey));
    status.setText ("Under Range", juce::dontSendNotification);
    status.setVisible (true);
}

void MamComponent::inRange()
{
    status.setVisible (false);
    level.setColour (juce::Label::textColourId, juce::Colour (levelGreen));
}

void MamComponent::fillChanged (int percent)
{
    fillBar.setFullness (percent);
}

void MamComponent::timerCallback()
{
    if (warningIcon != nullptr)
        warningIcon->setVisible (! warningIcon->isVisible());
}

juce::String MamComponent::getBubbleText()
{
    // Joins the period last read from the model with the percentage last shown by the bar.
    return leqBufferText (period, fillBar.getFullness());
}
}
