#pragma once

#include "ui/widgets/IIconFactory.h"

#include <array>
#include <memory>

/** The application's one icon factory (made at start-up, deleted at shutdown). It parses its
    built-in SVG drawings once, eleven when it is made and the five of createIcon on first
    request, and hands out copies, so recolouring one copy never changes another.
    Message thread only. */
class IconFactory : public IIconFactory
{
public:
    IconFactory();
    ~IconFactory() override;

    std::unique_ptr<ITintableDrawable> createBluePageIcon() override;
    std::unique_ptr<ITintableDrawable> createGreenPageIcon() override;
    std::unique_ptr<ITintableDrawable> createOpenFolderIcon() override;
    std::unique_ptr<ITintableDrawable> createFolderIcon() override;
    std::unique_ptr<ITintableDrawable> createListIcon() override;
    std::unique_ptr<ITintableDrawable> createPopOutIcon() override;
    std::unique_ptr<ITintableDrawable> createPopInIcon() override;
    std::unique_ptr<ITintableDrawable> createCircleIcon() override;
    std::unique_ptr<juce::Drawable> createCloseCross() override;
    std::unique_ptr<ITintableDrawable> createEmptyBoxIcon() override;
    std::unique_ptr<ITintableDrawable> createSplitBoxIcon() override;
    std::unique_ptr<ITintableDrawable> createIcon (int type) override;

    /** Parses an SVG text; null when it does not parse. */
    static std::unique_ptr<juce::Drawable> parseSvg (const juce::String& svgText);

private:
    enum Slot { bluePage, greenPage, openFolder, folder, list, popOut, popIn, circle, closeCross, emptyBox, splitBox, numSlots };

    std::unique_ptr<ITintableDrawable> make (Slot slot, juce::Colour tint, juce::Colour keepApart = {}) const;

    std::array<std::unique_ptr<juce::Drawable>, numSlots> icons;
    std::array<std::unique_ptr<juce::Drawable>, 5> typedIcons;   // types 1 to 5, parsed on first use
    std::array<bool, 5> typedParsed {};
};
