/*
 * Turns the SVG texts of IconArt into drawables and keeps them as masters. The constructor fills
 * the fixed slots, and make wraps a slot's master in a tintable icon with the colour to replace;
 * createIcon does the same for numbered icons but parses each on its first request.
 */
#include "ui/widgets/IconFactory.h"

#include "ui/widgets/IconArt.h"
#include "ui/widgets/TintableDrawable.h"

namespace
{
// Has to equal the #3FA9F5 written in the SVG texts, with full alpha, or the tint finds nothing to
// replace.
const juce::Colour lightBlue { 0xff3fa9f5 };
const juce::Colour black { 0xff000000 };
}

IconFactory::IconFactory()
{
    // The order has to follow the Slot enum, since the slot number is the index; a swapped pair
    // would hand out the wrong drawing.
    const char* const texts[numSlots] = { IconArt::bluePage, IconArt::greenPage, IconArt::openFolder, IconArt::folder,
                                          IconArt::list, IconArt::popOut, IconArt::popIn, IconArt::circle,
                                          IconArt::closeCross, IconArt::emptyBox, IconArt::splitBox };
    for (int slot = 0; slot < numSlots; ++slot)
        icons[(size_t) slot] = parseSvg (texts[slot]);
}

IconFactory::~IconFactory() = default;

std::unique_ptr<juce::Drawable> IconFactory::parseSvg (const juce::String& svgText)
{
    // parseXML gives null for malformed text, which ends in the null return below.
    if (auto xml = juce::parseXML (svgText))
        return juce::Drawable::createFromSVG (*xml);
    return nullptr;
}

// The master pointer is null when its text did not parse. Without a third argument keepApart is
// the default colour, transparent black.
std::unique_ptr<ITintableDrawable> IconFactory::make (Slot slot, juce::Colour tint, juce::Colour keepApart) const
{
    return TintableDrawable::create (icons[(size_t) slot].get(), tint, keepApart);
}

std::unique_ptr<ITintableDrawable> IconFactory::createBluePageIcon()   { return make (bluePage, lightBlue); }
std::unique_ptr<ITintableDrawable> IconFactory::createGreenPageIcon()  { return make (greenPage, juce::Colour (0xff009b05), juce::Colour (0xffffffff)); }
std::unique_ptr<ITintableDrawable> IconFactory::createOpenFolderIcon() { return make (openFolder, lightBlue); }
std::unique_ptr<ITintableDrawable> IconFactory::createFolderIcon()     { return make (folder, lightBlue); }
std::unique_ptr<ITintableDrawable> IconFactory::createListIcon()       { return make (list, lightBlue); }
std::unique_ptr<ITintableDrawable> IconFactory::createPopOutIcon()     { return make (popOut, black); }
std::unique_ptr<ITintableDrawable> IconFactory::createPopInIcon()      { return make (popIn, black); }
std::unique_ptr<ITintableDrawable> IconFactory::createCircleIcon()     { return make (circle, lightBlue); }
std::unique_ptr<ITintableDrawable> IconFactory::createEmptyBoxIcon()   { return make (emptyBox, black); }
std::unique_ptr<ITintableDrawable> IconFactory::createSplitBoxIcon()   { return make (splitBox, black); }

// Hands out a plain copy without a tint, so the cross stays white; null when its text did not
// parse.
std::unique_ptr<juce::Drawable> IconFactory::createCloseCross()
{
    const auto& cross = icons[closeCross];
    return cross != nullptr ? cross->createCopy() : nullptr;
}

std::unique_ptr<ITintableDrawable> IconFactory::createIcon (int type)
{
    if (type < 1 || type > (int) typedIcons.size())
        return nullptr;

    // Types count from 1 and the arrays from 0: type 2 gives index 1, the warning sign with tint
    // #FF2200.
    const auto index = (size_t) (type - 1);
    // A separate flag, not a null test, marks the work as done, so a text that fails to parse is
    // not tried again.
    if (! typedParsed[index])
    {
        const juce::String texts[] = { juce::String (IconArt::emblemHead) + IconArt::emblemBody, IconArt::warning,
                                       IconArt::prohibition, IconArt::tools, IconArt::checkMark };
        typedIcons[index] = parseSvg (texts[index]);
        typedParsed[index] = true;
    }

    // Same order as the texts above; each entry is the colour its drawing is written in.
    const juce::Colour tints[] = { black, juce::Colour (0xffff2200), black, juce::Colour (0xff1e1e1e), black };
    return TintableDrawable::create (typedIcons[index].get(), tints[index]);
}
