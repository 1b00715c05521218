// The icon factory's drawings: every icon drawn (pictures in the artefact folder), tints that
// keep the green page's cross readable, copies that keep their own colours, the distance rule.

#include "TestSupport.h"

#include "ui/widgets/IconFactory.h"
#include "ui/widgets/TintableDrawable.h"

namespace
{
// Each call gets a fresh transparent image, so a pixel that is not transparent was drawn by the
// icon. The Graphics object is gone before the caller reads pixels.
juce::Image draw (ITintableDrawable& icon, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    icon.drawWithin (g, { 0.0f, 0.0f, (float) width, (float) height });
    return image;
}

void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (VANTOR_ARTEFACT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so without this a second run would write its
    // PNG behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

/** The green page drawn unscaled on its own 800 x 600 canvas. */
juce::Image drawOnCanvas (ITintableDrawable& page)
{
    juce::Image image (juce::Image::ARGB, 800, 600, true);
    juce::Graphics g (image);
    // Without scaling, a pixel's position equals the position in the drawable's own coordinates;
    // the two sample points below depend on that.
    page.getDrawable()->draw (g, 1.0f);
    return image;
}

/** The cross's centre and the page's body. */
juce::Colour crossColour (ITintableDrawable& page)  { return drawOnCanvas (page).getPixelAt (405, 320); }
juce::Colour pageColour (ITintableDrawable& page)   { return drawOnCanvas (page).getPixelAt (320, 420); }
}

TEST (IconFactory, EveryIconIsBuiltAndDrawn)
{
    IconFactory factory;
    using Make = std::unique_ptr<ITintableDrawable> (IconFactory::*)();
    // Each entry pairs a name for messages and files with a member function pointer, so one loop
    // can check them all. A new create method without arguments needs just another row.
    const std::pair<const char*, Make> slots[] = {
        { "BluePage", &IconFactory::createBluePageIcon },   { "GreenPage", &IconFactory::createGreenPageIcon },
        { "OpenFolder", &IconFactory::createOpenFolderIcon }, { "Folder", &IconFactory::createFolderIcon },
        { "List", &IconFactory::createListIcon },           { "PopOut", &IconFactory::createPopOutIcon },
        { "PopIn", &IconFactory::createPopInIcon },         { "Circle", &IconFactory::createCircleIcon },
        { "EmptyBox", &IconFactory::createEmptyBoxIcon },   { "SplitBox", &IconFactory::createSplitBoxIcon },
    };
    // Icons are drawn on a mid-grey ground so that black and white parts both show.
    juce::Image sheet (juce::Image::ARGB, 64 * 16, 64, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff808080));
    // Left edge of the next free cell. The sheet has 16 cells of 64 pixels: ten slots, five types
    // and the cross fill it, the cross at x = 960. One more icon would fall outside and be clipped
    // without an error.
    int x = 0;
    // Draws the icon into its own cell image, saves that, copies it onto the sheet and moves x on,
    // so the order of the calls is the order on the sheet. The cell image is returned for counting
    // pixels.
    const auto place = [&] (ITintableDrawable& icon, const juce::String& name)
    {
        const auto image = draw (icon, 64, 64);
        saveArtefact (image, "Icon" + name);
        g.drawImageAt (image, x, 0);
        x += 64;
        return image;
    };

    for (const auto& [name, make] : slots)
    {
        auto icon = (factory.*make)();
        ASSERT_NE (icon, nullptr) << name;
        EXPECT_FALSE (icon->getDrawableBounds().isEmpty()) << name;
        const auto image = place (*icon, name);
        // Counted in the cell image and not on the sheet, where the grey ground would make every
        // pixel count.
        int drawn = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int px = 0; px < image.getWidth(); ++px)
                drawn += image.getPixelAt (px, y).isTransparent() ? 0 : 1;
        EXPECT_GT (drawn, 50) << name << " draws (almost) nothing";
    }
    // Types 1 to 5 are the whole valid range; the checks at the end expect null for 0 and 6, just
    // outside it.
    for (int type = 1; type <= 5; ++type)
    {
        auto icon = factory.createIcon (type);
        ASSERT_NE (icon, nullptr) << type;
        place (*icon, "Type" + juce::String (type));
    }
    auto cross = factory.createCloseCross();
    ASSERT_NE (cross, nullptr);
    juce::Image crossImage (juce::Image::ARGB, 64, 64, true);
    {
        juce::Graphics cg (crossImage);
        cross->drawWithin (cg, { 0.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    // The cross's centre must be opaque white. The inner block has ended the drawing before this
    // pixel is read.
    EXPECT_EQ (crossImage.getPixelAt (32, 32).getARGB(), 0xffffffffu);
    g.drawImageAt (crossImage, x, 0);
    saveArtefact (sheet, "IconSheet");

    EXPECT_EQ (factory.createIcon (0), nullptr);
    EXPECT_EQ (factory.createIcon (6), nullptr);
}

TEST (IconFactory, TheGreenPagesCrossStaysReadable)
{
    IconFactory factory;
    auto page = factory.createGreenPageIcon();
    EXPECT_EQ (crossColour (*page).getARGB(), 0xffffffffu);
    EXPECT_EQ (pageColour (*page).getARGB(), 0xff009b05u);

    // The tint colours the page's body but not the cross, which turns black because white on white
    // would vanish.
    page->setColour (juce::Colours::white);
    EXPECT_EQ (crossColour (*page).getARGB(), 0xff000000u);
    EXPECT_EQ (pageColour (*page).getARGB(), 0xffffffffu);
    saveArtefact (draw (*page, 160, 120), "GreenPageTintedWhite");

    // Back to the first green: the cross is white again, so its colour follows from the present
    // tint and does not stay black once changed.
    page->setColour (juce::Colour (0xff009b05));
    EXPECT_EQ (crossColour (*page).getARGB(), 0xffffffffu);
    EXPECT_EQ (pageColour (*page).getARGB(), 0xff009b05u);
}

TEST (IconFactory, ADistanceOfExactly140IsNotClose)
{
    // Only green differs from white here. 255 - 185 = 70 gives a distance of 140 and 255 - 186 =
    // 69 gives 138, so a step in green counts double.
    const juce::Colour white (0xffffffff), at140 (0xffffb9ff), at138 (0xffffbaff);
    EXPECT_DOUBLE_EQ (TintableDrawable::colourDistance (white, at140), 140.0);
    EXPECT_DOUBLE_EQ (TintableDrawable::colourDistance (white, at138), 138.0);

    IconFactory factory;
    auto page = factory.createGreenPageIcon();
    // At exactly 140 the cross stays white and at 138 it is black: the comparison with 140 is
    // strict.
    page->setColour (at140);
    EXPECT_EQ (crossColour (*page).getARGB(), 0xffffffffu);
    page->setColour (at138);
    EXPECT_EQ (crossColour (*page).getARGB(), 0xff000000u);
}

TEST (IconFactory, CopiesKeepTheirOwnColours)
{
    IconFactory factory;
    auto first = factory.createCircleIcon();
    auto second = factory.createCircleIcon();
    first->setColour (juce::Colour (0xffc02020));
    second->setColour (juce::Colour (0xff20c020));
    // The clone is taken after the tint, so it must carry the second circle's green and not the
    // factory's blue.
    auto third = second->clone();
    // In a 33 x 33 image the centre is (16, 16), so this point lies 8 pixels to its right, inside
    // the circle. If the copies shared one drawable, the later green tint would show here as well.
    EXPECT_EQ (draw (*first, 33, 33).getPixelAt (24, 16).getARGB(), 0xffc02020u);
    EXPECT_EQ (draw (*second, 33, 33).getPixelAt (24, 16).getARGB(), 0xff20c020u);
    EXPECT_EQ (draw (*third, 33, 33).getPixelAt (24, 16).getARGB(), 0xff20c020u);
    // A circle made after the tints still has the original colour, so tinting a copy does not
    // reach what the factory builds from.
    EXPECT_EQ (draw (*factory.createCircleIcon(), 33, 33).getPixelAt (24, 16).getARGB(), 0xff3fa9f5u);
}
