#pragma once

#include "ui/widgets/ITintableDrawable.h"

#include <memory>

/** The application's small vector icons, handed out as copies that the caller owns. An icon
    that could not be built gives null. */
class IIconFactory
{
public:
    virtual ~IIconFactory() = default;

    virtual std::unique_ptr<ITintableDrawable> createBluePageIcon() = 0;
    /** Green page with a white cross that stays readable whatever the tint. */
    virtual std::unique_ptr<ITintableDrawable> createGreenPageIcon() = 0;
    virtual std::unique_ptr<ITintableDrawable> createOpenFolderIcon() = 0;
    virtual std::unique_ptr<ITintableDrawable> createFolderIcon() = 0;
    virtual std::unique_ptr<ITintableDrawable> createListIcon() = 0;
    virtual std::unique_ptr<ITintableDrawable> createPopOutIcon() = 0;
    virtual std::unique_ptr<ITintableDrawable> createPopInIcon() = 0;
    virtual std::unique_ptr<ITintableDrawable> createCircleIcon() = 0;
    /** A white diagonal cross; not tintable. */
    virtual std::unique_ptr<juce::Drawable> createCloseCross() = 0;
    virtual std::unique_ptr<ITintableDrawable> createEmptyBoxIcon() = 0;
    virtual std::unique_ptr<ITintableDrawable> createSplitBoxIcon() = 0;
    /** Type 1 the emblem, 2 warning, 3 prohibition (polarity), 4 tools, 5 check mark; null
        for any other type. */
    virtual std::unique_ptr<ITintableDrawable> createIcon (int type) = 0;
};
