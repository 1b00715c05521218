/*
 * Works out where an axis strip lies and how large it is, from its own side and thickness and the
 * size of its owner plot. The dimension across the strip is its thickness; the one along it comes
 * from the owner.
 */
#include "graph/CGraphAxisLabel.h"

#include "graph/CGraphPlot.h"

CGraphAxisLabel::CGraphAxisLabel (CGraphPlot* ownerPlot, int stripSide, float stripThickness)
{
    // Also clears the owner, side and thickness, so the arguments are stored after it.
    reset();
    owner = ownerPlot;
    side = stripSide;
    thickness = stripThickness;
}

CGraphAxisLabel::~CGraphAxisLabel()
{
    reset();
}

void CGraphAxisLabel::reset()
{
    owner = nullptr;
    thickness = 0.0f;
    shown = true;
    side = left;
    labelsNeedLayout = true;
    ticks.clear();
    labels.clear();
}

static bool isVerticalSide (int side) { return side == CGraphAxisLabel::left || side == CGraphAxisLabel::right; }

float CGraphAxisLabel::getWidth() const
{
    if (isVerticalSide (side) || owner == nullptr)
        return thickness;
    return owner->getWidth();
}

float CGraphAxisLabel::getHeight() const
{
    if (! isVerticalSide (side) || owner == nullptr)
        return thickness;
    return owner->getHeight();
}

float CGraphAxisLabel::getXOffset() const
{
    // A right strip 40 thick on a plot 600 wide starts at 560.
    return side == right && owner != nullptr ? owner->getWidth() - thickness : 0.0f;
}

float CGraphAxisLabel::getYOffset() const
{
    return side == top && owner != nullptr ? owner->getHeight() - thickness : 0.0f;
}

float CGraphAxisLabel::getStart() const
{
    if (owner == nullptr)
        return 0.0f;
    // innerBottom() and innerLeft() include the owner's own position, which is taken off again.
    return isVerticalSide (side) ? owner->innerBottom() - owner->getY() : owner->innerLeft() - owner->getX();
}

float CGraphAxisLabel::getLength() const
{
    if (owner == nullptr)
        return thickness;
    return isVerticalSide (side) ? owner->innerHeight() : owner->innerWidth();
}
