/*
 * Corrects proposed window bounds in three steps: the frame is taken off, the content is fitted to
 * the ratio and the size limits, and the frame is put back. The limit on the window's top comes
 * last, so it overrides the position the earlier steps chose.
 */
#include "ui/spl/AspectRatioConstrainer.h"

AspectRatioConstrainer::AspectRatioConstrainer (juce::ResizableWindow& w) : border (w.getContentComponentBorder()), window (w)
{
}

juce::Rectangle<int> AspectRatioConstrainer::currentUserArea() const
{
    // An area set by setUserArea wins over the display under the window's centre. With neither,
    // the result is empty and checkBounds skips the top limit.
    if (! userArea.isEmpty())
        return userArea;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (window.getBounds().getCentre()))
        return display->userArea;
    return {};
}

void AspectRatioConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                          const juce::Rectangle<int>&, bool top, bool left, bool bottom, bool right)
{
    const int borderW = border.getLeftAndRight(), borderH = border.getTopAndBottom();
    // The limits apply to the whole window, so the frame comes off before they are compared with
    // content sizes.
    const int minW = getMinimumWidth() - borderW, maxW = getMaximumWidth() - borderW;
    const int minH = getMinimumHeight() - borderH, maxH = getMaximumHeight() - borderH;
    auto content = border.subtractedFrom (bounds);
    const auto previous = border.subtractedFrom (previousBounds);
    int x = content.getX(), y = content.getY(), w = content.getWidth(), h = content.getHeight();
    const bool onlyVertical = (top || bottom) && ! (left || right);
    const bool onlyHorizontal = (left || right) && ! (top || bottom);

    if (aspectRatio > 0.0)
    {
        bool adjustWidth;
        if (onlyVertical)
            adjustWidth = true;
        else if (onlyHorizontal)
            adjustWidth = false;
        else
        {
            // With a corner drag or a move by the program, the ratios decide which side follows.
            // From 200x100 to 200x150 the ratio drops from 2 to 1.33, so the width is adjusted: at
            // a ratio of 2 it becomes 300.
            const double oldRatio = previous.getHeight() > 0 ? std::abs (previous.getWidth() / (double) previous.getHeight()) : 0.0;
            const double newRatio = h > 0 ? std::abs (w / (double) h) : 0.0;
            adjustWidth = oldRatio > newRatio;
        }
        if (adjustWidth)
        {
            w = juce::roundToInt (h * aspectRatio);
            if (w < minW || w > maxW)
            {
                // The inner jmax keeps the range valid when the maximum is below the minimum.
                w = juce::jlimit (minW, juce::jmax (minW, maxW), w);
                h = juce::roundToInt (w / aspectRatio);
            }
        }
        else
        {
            h = juce::roundToInt (w / aspectRatio);
            if (h < minH || h > maxH)
            {
                h = juce::jlimit (minH, juce::jmax (minH, maxH), h);
                w = juce::roundToInt (h * aspectRatio);
            }
        }
        // Dragging one edge keeps the content centred on the other axis: x 100 and width 200
        // growing to 300 gives x 50. Otherwise the edge opposite the dragged one stays where it
        // was.
        if (onlyVertical)
            x = previous.getX() + (previous.getWidth() - w) / 2;
        else if (onlyHorizontal)
            y = previous.getY() + (previous.getHeight() - h) / 2;
        else
        {
            if (left)
                x = previous.getRight() - w;
            if (top)
                y = previous.getBottom() - h;
        }
    }
    else
    {
        const int clampedW = juce::jlimit (minW, juce::jmax (minW, maxW), w);
        const int clampedH = juce::jlimit (minH, juce::jmax (minH, maxH), h);
        // A clamped left or top drag must not move the opposite edge: width 80 at x 50, clamped to
        // 100, moves x to 30, and the right edge stays at 130.
        if (left)
            x += w - clampedW;
        if (top)
            y += h - clampedH;
        w = clampedW;
        h = clampedH;
    }

    bounds = border.addedTo (juce::Rectangle<int> (x, y, w, h));
    const auto area = currentUserArea();
    if (! area.isEmpty() && bounds.getY() < area.getY())
        bounds.setY (area.getY());
}
