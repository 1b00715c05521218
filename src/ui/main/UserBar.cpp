/*
 * Draws a rounded bar and fills it with command buttons laid out from the left in equal slots.
 * Setting the commands rebuilds the buttons, then refreshes their enabled state and bounds. The
 * bar listens to each button, passing clicks to the command manager by id, and to the manager
 * itself, whose list changes make it look up every button's state again.
 */
#include "ui/main/UserBar.h"

namespace
{
// The framework's rounding factor for the cubic quarter curves of a rounded shape.
constexpr float rounding = 0.45f;

/** A shape through the middles of the four edges of the area, each quarter one cubic curve. */
juce::Path roundedShape (juce::Rectangle<float> area)
{
    // For a 100 by 40 area at the origin, the first curve leaves (50, 0), is steered by (77.5, 0)
    // and (100, 9), and ends at (100, 20); the other three mirror it.
    const float rx = area.getWidth() / 2, ry = area.getHeight() / 2;
    const float x = area.getX(), y = area.getY(), r = area.getRight(), b = area.getBottom();
    const float cx = x + rx, cy = y + ry;
    juce::Path path;
    path.startNewSubPath (cx, y);
    path.cubicTo (r - rounding * rx, y, r, cy - (1 - rounding) * ry, r, cy);
    path.cubicTo (r, cy + (1 - rounding) * ry, r - rounding * rx, b, cx, b);
    path.cubicTo (x + rounding * rx, b, x, cy + (1 - rounding) * ry, x, cy);
    path.cubicTo (x, cy - (1 - rounding) * ry, x + rounding * rx, y, cx, y);
    path.closeSubPath();
    return path;
}
}

UserBar::UserBar (const juce::String& componentName, juce::ApplicationCommandManager& commands)
    : juce::Component (componentName), commandManager (commands)
{
    // The framework calls this only on a later change, so the first colours have to be fetched
    // here.
    lookAndFeelChanged();
    commandManager.addListener (this);
}

UserBar::~UserBar()
{
    commandManager.removeListener (this);
}

void UserBar::setCommands (const juce::Array<juce::CommandID>& commandIds, const juce::StringArray& texts)
{
    buttons.clear();
    for (int i = 0; i < commandIds.size(); ++i)
    {
        // A StringArray gives an empty string past its end, so ids beyond the last text are
        // skipped too.
        if (commandIds[i] == 0 || texts[i].isEmpty())
            continue;
        buttons.push_back (std::make_unique<UserBarButton> (texts[i], commandIds[i]));
        buttons.back()->addListener (this);
        addAndMakeVisible (*buttons.back());
    }
    // New buttons start enabled and without bounds, and the bar's own size has not changed, so
    // both steps must be run by hand.
    applicationCommandListChanged();
    resized();
}

void UserBar::getCommands (juce::Array<juce::CommandID>& commandIds, juce::StringArray& texts) const
{
    for (const auto& button : buttons)
    {
        commandIds.add (button->getCommandId());
        texts.add (button->getButtonText());
    }
}

void UserBar::resized()
{
    // At width 1005, w is 1000, slot 100 and x starts at 5: buttons are 95 wide with gaps of 5,
    // and the tenth ends at 1000. A remainder of w is split between both ends by the start offset.
    const int w = getWidth() - 5, slot = w / slotCount;
    int x = (w % slotCount + slotCount) / 2;
    for (const auto& button : buttons)
    {
        button->setBounds (x, 5, slot - 5, getHeight() - 10);
        x += slot;
    }
}

void UserBar::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (outerColour);
    g.fillPath (roundedShape (area));
    g.setColour (innerColour);
    // The inner shape covers all but a one-pixel rim of the outer colour.
    g.fillPath (roundedShape (area.reduced (1.0f)));
}

void UserBar::lookAndFeelChanged()
{
    outerColour = findColour (outerColourId);
    innerColour = findColour (innerColourId);
    repaint();
}

void UserBar::buttonClicked (juce::Button* button)
{
    // The cast holds because the bar registers itself only with its own UserBarButtons. Invoking
    // asynchronously lets the click finish before the command runs, so a command may replace the
    // buttons.
    if (const auto id = static_cast<UserBarButton*> (button)->getCommandId(); id != 0)
        commandManager.invokeDirectly (id, true);
}

void UserBar::applicationCommandListChanged()
{
    // The targets describe the commands' present state; the registered copies do not follow.
    for (const auto& button : buttons)
    {
        juce::ApplicationCommandInfo info (button->getCommandId());
        if (commandManager.getTargetForCommand (button->getCommandId(), info) != nullptr)
            button->setEnabled ((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0);
    }
}

//==============================================================================
UserBar::UserBarButton::UserBarButton (const juce::String& text, juce::CommandID id)
    : juce::Button (text), commandId (id)
{
    setButtonText (text);
}

void UserBar::UserBarButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    auto& lookAndFeel = getLookAndFeel();
    const auto colour = findColour (getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    lookAndFeel.drawButtonBackground (g, *this, colour, isMouseOver, isButtonDown);
    g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (14.0f);
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}
