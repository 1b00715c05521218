/*
 * Keeps a top-level window of meter strips in step with its model, in both directions. A model
 * change arrives in modelChanged, which closes the window, places and shows it, or turns its
 * strips. Moves and resizes of the visible window go back to the model from moved and resized.
 * Window and viewport can each resize the other, so the resizing flag breaks that loop. Because
 * close deletes the window, modelChanged and moved hold a safe pointer across calls that can reach
 * it.
 */
#include "ui/audio/InputMeterWindow.h"

#include "ui/audio/DisplayAreas.h"

namespace
{
juce::Colour defaultWindowColour()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
}
}

IInputMeterWindow* createInputMeterWindow()
{
    return new InputMeterWindow (defaultWindowColour());
}

InputMeterWindow::InputMeterWindow (juce::Colour background)
    : IInputMeterWindow ("Input Meters", background, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (false);
    viewport.setArray (&array);
    // The array is a member, so the viewport must not delete it; the viewport is likewise set as
    // non-owned content.
    viewport.setViewedComponent (&array, false);
    setContentNonOwned (&viewport, false);
    setResizable (true, true);
    // The framework's own constrainer: its limits are set when the window is placed.
    setResizeLimits (1, 1, 1 << 15, 1 << 15);
}

InputMeterWindow::~InputMeterWindow()
{
    if (auto* model = getModel())
        model->removeListener (this);
    clearContentComponent();
    viewport.setViewedComponent (nullptr, false);
}

void InputMeterWindow::setIconFactory (IIconFactory* factory)
{
    array.setIconFactory (factory);
}

void InputMeterWindow::setModel (IDataModel* newModel)
{
    // A null model or one of another type is ignored, and the current model stays attached.
    if (dynamic_cast<IInputMetersModel*> (newModel) == nullptr)
        return;
    if (auto* previous = getModel())
        previous->removeListener (this);
    IInputMeterWindow::setModel (newModel);
    newModel->addListener (this);
    // Applies the new model's state at once. This can delete the window, so nothing may follow it.
    modelChanged (newModel);
}

IInputMetersModel* InputMeterWindow::inputMeters() const
{
    return dynamic_cast<IInputMetersModel*> (getModel());
}

void InputMeterWindow::modelChanged (IDataModel* model)
{
    auto* meters = inputMeters();
    if (model != getModel() || meters == nullptr)
        return;

    if (! meters->isWindowVisible())
        return close();

    // Strips are rebuilt only on the way from hidden to shown; for a visible window a model change
    // can only close it or turn it.
    if (! isVisible())
    {
        array.rebuild();
        if (array.getNumStrips() == 0)
            return meters->setWindowVisible (false);   // comes back here hidden and closes
        // Showing and sizing run moved and resized, which write to the model and may end in close.
        juce::Component::SafePointer<juce::Component> self (this);
        placeAndShow();
        if (self == nullptr)
            return;
    }
    applyOrientation();
}

void InputMeterWindow::updateMinimumSize()
{
    auto* constrainer = getConstrainer();
    if (constrainer == nullptr)
        return;
    const auto preferred = array.getPreferredSize();
    const auto borders = getContentComponentBorder();
    // Capped by the maximum so that the minimum never exceeds it when the strips need more room
    // than the display has.
    constrainer->setMinimumWidth (juce::jmin (preferred.x + borders.getLeftAndRight(), constrainer->getMaximumWidth()));
    constrainer->setMinimumHeight (juce::jmin (preferred.y + borders.getTopAndBottom(), constrainer->getMaximumHeight()));
}

void InputMeterWindow::placeAndShow()
{
    auto* meters = inputMeters();
    array.setVertical (meters->isVerticalOrientation());

    const int n = array.getNumStrips();
    const auto preferred = array.getPreferredSize();
    const auto borders = getContentComponentBorder();
    int contentWidth = preferred.x, contentHeight = preferred.y;
    // The model stores the size of one strip, and a zero in either dimension means the preferred
    // size. Four upright strips stored as 120 x 240 give a content of 480 x 240.
    if (meters->getMeterWidth() != 0 && meters->getMeterHeight() != 0)
    {
        contentWidth = array.isVertical() ? meters->getMeterWidth() * n : meters->getMeterWidth();
        contentHeight = array.isVertical() ? meters->getMeterHeight() : meters->getMeterHeight() * n;
    }
    int w = contentWidth + borders.getLeftAndRight();
    int h = contentHeight + borders.getTopAndBottom();

    const auto position = meters->getWindowPosition();
    int x = position.x, y = position.y;
    const auto area = DisplayAreas::getUserAreaAt (position);
    // A position of (0, 0) counts as not set and centres the window: 400 wide on an area from 0 to
    // 1920 gives x = 960 - 200 = 760.
    if (position == juce::Point<int>())
    {
        x = area.getX() + area.getWidth() / 2 - w / 2;
        y = area.getY() + area.getHeight() / 2 - h / 2;
    }
    fitToArea (area, x, y, w, h);

    auto* constrainer = getConstrainer();
    // The maxima come before updateMinimumSize, which caps the minima by them.
    constrainer->setMaximumWidth (juce::jmax (constrainer->getMinimumWidth(), area.getWidth()));
    constrainer->setMaximumHeight (juce::jmax (constrainer->getMinimumHeight(), area.getHeight()));
    updateMinimumSize();
    array.setMaximumContentSize (area.getWidth() - borders.getLeftAndRight(), area.getHeight() - borders.getTopAndBottom());

    // Shown before the bounds are set, because moved and resized store nothing in the model while
    // the window is hidden.
    setVisible (true);
    setBoundsStretchingBottomRight ({ x, y, w, h });
}

// Changes the bounds only when the strips overflow along the direction in which they are lined up;
// the other direction is left to the constrainer.
void InputMeterWindow::fitToArea (juce::Rectangle<int> area, int& x, int& y, int& w, int& h)
{
    const int n = array.getNumStrips();
    if (n == 0)
        return;
    const auto preferred = array.getPreferredSize();
    const auto borders = getContentComponentBorder();
    const int thickness = viewport.getScrollBarThickness();

    // Strips that do not fit keep their nominal proportions, down to the nominal size; below
    // that the content keeps its nominal size and scrolls.
    if (array.isVertical() && w > area.getWidth())
    {
        x = area.getX();
        w = area.getWidth();
        // An upright strip is twice as high as wide: 8 strips in 1000 usable pixels are 125 wide,
        // so 250 high. With 20 strips the result is 100; if the preferred height is 200, that
        // height plus the scroll bar is used instead.
        int contentHeight = (area.getWidth() - borders.getLeftAndRight()) / n * 200 / 100;
        if (contentHeight < preferred.y)
        {
            contentHeight = preferred.y + thickness;
            viewport.setHorizontalScrollFlag (true);
        }
        h = contentHeight + borders.getTopAndBottom();
    }
    else if (! array.isVertical() && h > area.getHeight())
    {
        y = area.getY();
        h = area.getHeight();
        // A lying strip is three times as wide as high: 4 strips in 800 usable pixels are 200
        // high, so 600 wide.
        int contentWidth = (area.getHeight() - borders.getTopAndBottom()) / n * 300 / 100;
        if (contentWidth < preferred.x)
        {
            contentWidth = preferred.x + thickness;
            viewport.setVerticalScrollFlag (true);
        }
        w = contentWidth + borders.getLeftAndRight();
    }
}

void InputMeterWindow::setBoundsStretchingBottomRight (juce::Rectangle<int> bounds)
{
    if (auto* constrainer = getConstrainer())
        constrainer->setBoundsForComponent (this, bounds, false, false, true, true);
    else
        setBounds (bounds);
}

void InputMeterWindow::applyOrientation()
{
    auto* meters = inputMeters();
    if (meters->isVerticalOrientation() == array.isVertical())
        return;

    // Measured before the turn, since the formulas below start from the old orientation.
    const int aw = array.getWidth(), ah = array.getHeight();
    const bool wasVertical = array.isVertical();
    array.setVertical (meters->isVerticalOrientation());
    // fitToArea only ever switches these flags on, so they are cleared before it decides again.
    viewport.setHorizontalScrollFlag (false);
    viewport.setVerticalScrollFlag (false);
    updateMinimumSize();

    // The strips keep their scale: an upright 100 x 200 strip lies as 300 x 100.
    const int contentWidth = wasVertical ? ah / 200 * 300 : ah / 100 * 100;
    const int contentHeight = wasVertical ? aw / 100 * 100 : aw / 300 * 200;
    const auto borders = getContentComponentBorder();
    int w = contentWidth + borders.getLeftAndRight(), h = contentHeight + borders.getTopAndBottom();
    int x = getX(), y = getY();
    fitToArea (DisplayAreas::getUserAreaAt (getPosition()), x, y, w, h);
    setBoundsStretchingBottomRight ({ x, y, w, h });
}

void InputMeterWindow::closeButtonPressed()
{
    close();
}

void InputMeterWindow::moved()
{
    IInputMeterWindow::moved();
    auto* meters = inputMeters();
    // While hidden, a move must not overwrite the stored position that placeAndShow reads.
    if (meters == nullptr || ! isVisible())
        return;

    const auto area = DisplayAreas::getUserAreaAt (getPosition());
    if (auto* constrainer = getConstrainer())
    {
        // A different maximum means the window has reached a display area of another size. The new
        // maxima are set before contentSizeChanged, so a nested move on the same display finds no
        // change and the recursion ends.
        const bool changed = constrainer->getMaximumWidth() != area.getWidth() || constrainer->getMaximumHeight() != area.getHeight();
        constrainer->setMaximumWidth (area.getWidth());
        constrainer->setMaximumHeight (area.getHeight());
        if (changed)
        {
            juce::Component::SafePointer<juce::Component> self (this);
            contentSizeChanged();
            if (self == nullptr)
                return;
        }
    }
    const auto borders = getContentComponentBorder();
    array.setMaximumContentSize (area.getWidth() - borders.getLeftAndRight(), area.getHeight() - borders.getTopAndBottom());
    meters->setWindowPosition (getX(), getY());
}

void InputMeterWindow::resized()
{
    // A nested call only lays out; the outer one reports the final strip size.
    if (resizing)
        return IInputMeterWindow::resized();

    const juce::ScopedValueSetter<bool> guard (resizing, true);
    IInputMeterWindow::resized();
    if (auto* meters = inputMeters(); meters != nullptr && isVisible())
    {
        // The first strip stands for all, matching the per-strip size that placeAndShow
        // multiplies. Without strips, 0 x 0 is stored, which reads back as the preferred size.
        if (auto* strip = array.getStrip (0))
            meters->setMeterSize (strip->getWidth(), strip->getHeight());
        else
            meters->setMeterSize (0, 0);
    }
}

void InputMeterWindow::childBoundsChanged (juce::Component* child)
{
    // Follows the viewport when it changes size by itself; changes caused by the window's own
    // layout are skipped, or the two would keep resizing each other.
    if (child == &viewport && ! resizing && isVisible())
        contentSizeChanged();
}

void InputMeterWindow::contentSizeChanged()
{
    updateMinimumSize();
    // An empty viewport closes the window, so callers must expect it to be deleted.
    if (viewport.getWidth() == 0 || viewport.getHeight() == 0)
        return close();

    const auto borders = getContentComponentBorder();
    setBoundsStretchingBottomRight ({ getX(), getY(), viewport.getWidth() + borders.getLeftAndRight(),
                                      viewport.getHeight() + borders.getTopAndBottom() });

    // Pulled back onto the display by exactly the overhang, never pushed right or down.
    const auto area = DisplayAreas::getUserAreaAt (getPosition());
    const int overRight = getRight() - area.getRight(), overBottom = getBottom() - area.getBottom();
    // With the right edge at 1950 on an area ending at 1920, x drops by 30; a bottom edge inside
    // the area gives a negative overhang, which jmax turns into no move.
    if (overRight > 0 || overBottom > 0)
        setTopLeftPosition (getX() - juce::jmax (0, overRight), getY() - juce::jmax (0, overBottom));
}

void InputMeterWindow::lookAndFeelChanged()
{
    IInputMeterWindow::lookAndFeelChanged();
    setBackgroundColour (defaultWindowColour());
}

void InputMeterWindow::close()
{
    auto* meters = inputMeters();
    // The listener goes before the model is told, otherwise setWindowVisible would call
    // modelChanged, which would enter close again and delete the window twice.
    if (auto* model = getModel())
        model->removeListener (this);
    if (meters != nullptr)
        meters->setWindowVisible (false);
    // Requires a window made with new, as createInputMeterWindow does; callers must not touch
    // members afterwards.
    delete this;
}
