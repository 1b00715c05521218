#pragma once

#include "ui/widgets/IconFactory.h"

namespace vantor::test
{
/** The program's icons, counting the two plot-layout pictures (empty and split box) handed
    out. For test programs that link the window widgets. */
struct CountingBoxIcons : IconFactory
{
    std::unique_ptr<ITintableDrawable> createEmptyBoxIcon() override { ++boxes; return IconFactory::createEmptyBoxIcon(); }
    std::unique_ptr<ITintableDrawable> createSplitBoxIcon() override { ++splitBoxes; return IconFactory::createSplitBoxIcon(); }
    int boxes = 0, splitBoxes = 0;
};
}
