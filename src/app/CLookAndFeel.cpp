/*
 * Paints the application's widgets in code, in two text faces read from disk and in colours looked
 * up by id at paint time. The constructor loads both typefaces once; the font methods only read
 * them afterwards, and where a face is missing they fall back to the framework's own fonts. Button
 * faces go from the state colour through a shared lozenge painter, toggle boxes through helpers
 * that put outlines on the renderer's grid, and title-bar buttons through images made when the
 * button is created. Methods that only adjust the framework's result call the LookAndFeel_V2
 * version and change its input or its outcome.
 */
#include "app/CLookAndFeel.h"

namespace
{
// These two paths are initialised at run time, so a CLookAndFeel has to be constructed after this
// file's globals are set up, not from a global in another source file.
const juce::File regularFontFile { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" };
const juce::File boldFontFile { "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" };

constexpr juce::juce_wchar visibleSpaceSign = 0x2423;
// Sets the corner radius in drawLozenge and also the depth of its side shading and the inset of
// its highlight, so a change here moves all three.
constexpr float buttonCornerSize = 3.0f;
const juce::Colour lightGrey { 0xFFD3D3D3 };
const juce::Colour grey { 0xFF808080 };

// Gives nullptr when the file cannot be read; getTypefaceForFont and getRegularFont test for that
// before they use the result.
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    // An existing file of zero length counts as read successfully, so emptiness needs its own
    // test.
    if (! file.loadFileAsData (data) || data.isEmpty())
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

/** The path with every point moved to the nearest 1/256 of a pixel (the grid the renderer's
    edge tables use). The software renderer adds the repainted area's offset to every point in
    float: an arbitrary point then rounds to one edge position or the next depending on where
    the repaint began, and the same stroke came out a step apart in a channel along its edges
    from one repaint to another. A point on the grid plus a whole offset is exact (a stroke's
    outline is all straight lines, so nothing is flattened after the offset). */
juce::Path onRendererGrid (const juce::Path& path)
{
    // 10.3 becomes round (2636.8) / 256 = 2637 / 256 = 10.30078125. Dividing by a power of two is
    // exact, and a float holds multiples of 1/256 exactly up to 65536, which is what lets a
    // whole-number offset be added later without rounding.
    const auto snap = [] (float v) { return std::round (v * 256.0f) / 256.0f; };
    juce::Path snapped;
    for (juce::Path::Iterator element (path); element.next();)
    {
        // Control points are snapped as well as end points, so a curve keeps its kind and its
        // shape to within the grid step. A closePath element has no points of its own.
        switch (element.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: snapped.startNewSubPath (snap (element.x1), snap (element.y1)); break;
            case juce::Path::Iterator::lineTo:          snapped.lineTo (snap (element.x1), snap (element.y1)); break;
            case juce::Path::Iterator::quadraticTo:     snapped.quadraticTo (snap (element.x1), snap (element.y1), snap (element.x2), snap (element.y2)); break;
            case juce::Path::Iterator::cubicTo:         snapped.cubicTo (snap (element.x1), snap (element.y1), snap (element.x2), snap (element.y2),
                                                                         snap (element.x3), snap (element.y3)); break;
            case juce::Path::Iterator::closePath:       snapped.closeSubPath(); break;
            default: break;
        }
    }
    // The elements do not carry the fill rule. Without this line an even-odd path would be filled
    // by a new path's default, the non-zero rule, and could lose its holes.
    snapped.setUsingNonZeroWinding (path.isUsingNonZeroWinding());
    return snapped;
}

/** Strokes the path (transformed) with its outline on the renderer's grid, so that its pixels do
    not depend on where the repaint began. */
void strokeOnRendererGrid (juce::Graphics& g, const juce::Path& path, float thickness,
                           const juce::AffineTransform& transform = {})
{
    // Graphics::strokePath would build the outline itself and leave no chance to snap it, so the
    // outline is made here and then filled. The transform acts on the path's points before the
    // stroke is laid round them: the thickness is therefore in the target's units and is not
    // scaled.
    juce::Path outline;
    juce::PathStrokeType (thickness).createStrokedPath (outline, path, transform,
                                                        g.getInternalContext().getPhysicalPixelScaleFactor());
    g.fillPath (onRendererGrid (outline));
}

// Selects the face colour in makeTitleButtonImage; createDocumentWindowButton makes one image for
// each value.
enum class TitleButtonState { normal, over, down };

/** One image of a title-bar button: a rounded face with the button's sign. Drawn large and
    scaled into the button, so it stays sharp at any title-bar height. */
juce::Image makeTitleButtonImage (int buttonType, TitleButtonState state)
{
    constexpr int size = 32;
    // The image starts out cleared to transparent, so the area outside the rounded face lets the
    // title bar show through.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    // Only the face colour for the over and down states depends on this: the close button turns
    // red, the others grey. In the normal state they look alike.
    const auto isClose = buttonType == juce::DocumentWindow::closeButton;
    auto face = juce::Colour (0xFF3C4252);
    if (state == TitleButtonState::over)
        face = isClose ? juce::Colour (0xFFC42B1C) : juce::Colour (0xFF5A6470);
    else if (state == TitleButtonState::down)
        face = isClose ? juce::Colour (0xFF8E1F14) : juce::Colour (0xFF262A34);

    // The 32-pixel image leaves a 26 x 26 face from 3 to 29. The outline rectangle is half a pixel
    // smaller on each side, so its one-pixel line stays inside the face.
    const auto bounds = image.getBounds().toFloat().reduced (3.0f);
    g.setColour (face);
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (face.brighter (0.6f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);

    // Taking 8 more from each side leaves a 10 x 10 square from 11 to 21 for the sign. The 2.6
    // stroke adds 1.3 round it, which still ends well inside the face.
    const auto sign = bounds.reduced (8.0f);
    const juce::PathStrokeType stroke (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path path;
    if (isClose)
    {
        // A thickness of 0 adds just the bare line; the visible width comes from the stroke at the
        // end.
        path.addLineSegment ({ sign.getTopLeft(), sign.getBottomRight() }, 0.0f);
        path.addLineSegment ({ sign.getTopRight(), sign.getBottomLeft() }, 0.0f);
    }
    else if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        path.addLineSegment ({ sign.getX(), sign.getBottom(), sign.getRight(), sign.getBottom() }, 0.0f);
    }
    else
    {
        // createDocumentWindowButton passes on three types only, so this branch draws the maximise
        // sign.
        path.addRectangle (sign);
    }
    g.setColour (juce::Colour (0xFFF0F0F0));
    g.strokePath (path, stroke);
    return image;
}

/** The glass lozenge of a button face: a body gradient, side shading on free sides, a
    highlight at the top and an outline. Edges connected to a neighbour are flat. */
void drawLozenge (juce::Graphics& g, float x, float y, float width, float height, juce::Colour colour,
                  float outlineThickness, bool flatLeft, bool flatRight, bool flatTop, bool flatBottom)
{
    // A face no larger than its own outline has nothing to fill, so it is left out altogether.
    if (width <= outlineThickness || height <= outlineThickness)
        return;

    const auto cs = buttonCornerSize;
    juce::Path outline;
    // A corner is round only when both edges meeting there are free. A button connected on its
    // right, for example, has square top-right and bottom-right corners and two round ones on the
    // left.
    addPartlyRoundedRectangle (outline, x, y, width, height, cs,
                               ! (flatLeft || flatTop), ! (flatRight || flatTop),
                               ! (flatRight || flatBottom), ! (flatLeft || flatBottom));

    {
        // Runs from top to bottom: darker at both ends, nearly see-through 3% down and at the full
        // colour 40% down. Each stop derives from the given colour, so the halved alpha of a
        // disabled button carries through the whole body.
        juce::ColourGradient body (colour.darker (0.2f), 0.0f, y, colour.darker (0.2f), 0.0f, y + height, false);
        body.addColour (0.03, colour.withMultipliedAlpha (0.3f));
        body.addColour (0.4, colour);
        g.setGradientFill (body);
        g.fillPath (outline);
    }

    // With a corner size of 3 this is 1.75 * height - 6, or 36 for a height of 24. The radial
    // gradient is centred that far inside the edge and reaches its rim exactly at the edge.
    const auto blurRadius = height * 0.75f + (height - cs * 2.0f);
    juce::ColourGradient side (juce::Colours::transparentBlack, x + blurRadius, y + height * 0.5f,
                               colour.darker (0.2f), x, y + height * 0.5f, true);
    // For a radius of 36 the stops lie at 1 - 1.5 / 36 = 0.958 and 1 - 0.75 / 36 = 0.979, so only
    // the last 1.5 pixels before the edge are shaded. On a very low face the sum leaves the range:
    // height 4 gives radius 1 and 1 - 1.5 = -0.5, which jlimit raises to 0.
    side.addColour (juce::jlimit (0.0, 1.0, 1.0 - (cs * 0.5) / blurRadius), juce::Colours::transparentBlack);
    side.addColour (juce::jlimit (0.0, 1.0, 1.0 - (cs * 0.25) / blurRadius), colour.darker (0.2f).withMultipliedAlpha (0.3f));

    // A side is shaded only when it is free and neither top nor bottom is connected; in a vertical
    // stack the shading would break the run from one button to the next.
    if (! (flatLeft || flatTop || flatBottom))
    {
        // The saved state ends with this block and takes the narrowed clip region with it; the
        // right side and the highlight need the full area again.
        juce::Graphics::ScopedSaveState saved (g);
        g.setGradientFill (side);
        g.reduceClipRegion ((int) x, (int) y, (int) blurRadius, (int) height);
        g.fillPath (outline);
    }

    if (! (flatRight || flatTop || flatBottom))
    {
        // Mirrors the same gradient to the right edge. The stops are relative to the two points
        // and need no change, but the gradient is altered in place, so the left side has to be
        // painted first.
        side.point1.setX (x + width - blurRadius);
        side.point2.setX (x + width);
        juce::Graphics::ScopedSaveState saved (g);
        g.setGradientFill (side);
        // Truncating both start and width can lose the last column, hence the extra 2. On a 100 x
        // 25 button with a 0.7 outline the start is 63.125 and the radius 36.525: 63 + 36 = 99,
        // while the face reaches 99.65.
        g.reduceClipRegion ((int) (x + width - blurRadius), (int) y, 2 + (int) blurRadius, (int) height);
        g.fillPath (outline);
    }

    {
        // The highlight stands 1.2 pixels in from a free side but runs right up to a connected
        // one, so it continues across joined buttons.
        const auto leftIndent = (flatTop || flatLeft) ? 0.0f : cs * 0.4f;
        const auto rightIndent = (flatTop || flatRight) ? 0.0f : cs * 0.4f;
        juce::Path highlight;
        addPartlyRoundedRectangle (highlight, x + leftIndent, y + cs * 0.1f, width - (leftIndent + rightIndent),
                                   height * 0.4f, cs * 0.4f,
                                   ! (flatLeft || flatTop), ! (flatRight || flatTop),
                                   ! (flatRight || flatBottom), ! (flatLeft || flatBottom));
        // Fades to nothing at 40% of the height, just above where the highlight shape ends, so its
        // lower edge does not show as a line.
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.5f), 0.0f, y + height * 0.06f,
                                                 juce::Colours::transparentWhite, 0.0f, y + height * 0.4f, false));
        g.fillPath (highlight);
    }

    // Painted last, over the fills. The factor 1.5 wins back part of a disabled button's alpha
    // (0.5 becomes 0.75); for an opaque colour the alpha stays at its maximum.
    g.setColour (colour.darker (0.4f).withMultipliedAlpha (1.5f));
    g.strokePath (outline, juce::PathStrokeType (outlineThickness));
}
}

juce::Colour buttonStateColour (juce::Colour colour, bool isMouseOver, bool isButtonDown)
{
    // Tested before the mouse-over case because a pressed button usually has the mouse over it
    // too. contrasting moves a light colour towards black and a dark one towards white, so the
    // change shows on either kind of skin.
    if (isButtonDown)
        return colour.contrasting (0.2f);
    if (isMouseOver)
        return colour.contrasting (0.1f);
    return colour;
}

// Takes the bottom corners in clockwise order, right before left, whereas the framework's call
// wants left before right; the last two arguments are therefore swapped on the way through.
void addPartlyRoundedRectangle (juce::Path& path, float x, float y, float w, float h, float cornerSize,
                                bool roundTopLeft, bool roundTopRight, bool roundBottomRight, bool roundBottomLeft)
{
    // The framework's rounded rectangle starts at the top-left corner and runs clockwise.
    path.addRoundedRectangle (x, y, w, h, cornerSize, cornerSize,
                              roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);
}

//==============================================================================
CLookAndFeel::CLookAndFeel()
    : regularTypeface (loadTypeface (regularFontFile)),
      boldTypeface (loadTypeface (boldFontFile))
{
}

CLookAndFeel::~CLookAndFeel() = default;

juce::Typeface::Ptr CLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only the default sans-serif name is redirected. A font that asks for another typeface by
    // name goes straight to the framework.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
        const auto style = font.getTypefaceStyle();
        // A missing face falls through to the framework's look-up rather than to the other face,
        // so bold text is not quietly set in regular. Styles such as "Italic" take the same way
        // out.
        if ((style.isEmpty() || style == "Regular" || style == juce::Font::getDefaultStyle()) && regularTypeface != nullptr)
            return regularTypeface;
        if (style == "Bold" && boldTypeface != nullptr)
            return boldTypeface;
    }
    return LookAndFeel_V2::getTypefaceForFont (font);
}

// Binds the typeface to the font itself, so the result does not depend on a look-up by name.
// Without the typeface it gives a default font of the same height, which is resolved like any
// other.
juce::Font CLookAndFeel::getRegularFont (float height) const
{
    if (regularTypeface == nullptr)
        return juce::Font (height);
    return juce::Font (regularTypeface).withHeight (height);
}

//==============================================================================
void CLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser, juce::DirectoryContentsDisplayComponent* fileList,
                                               juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox,
                                               juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    // The base class places the parts; only the list's colour is added afterwards. The display may
    // also be a tree, for which the cast gives nullptr and nothing is changed. The colour is
    // stored on the list itself, so a change of scheme reaches it from here only when the browser
    // is laid out again.
    LookAndFeel_V2::layoutFileBrowserComponent (browser, fileList, preview, currentPathBox, filenameBox, goUpButton);
    // The skins colour the file names but the framework's list box stays white: the chooser's
    // list takes the background of the skin's other data lists, which its names are set against.
    if (auto* list = dynamic_cast<juce::ListBox*> (fileList))
        list->setColour (juce::ListBox::backgroundColourId, findColour (juce::TreeView::backgroundColourId));
}

//==============================================================================
void CLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                         bool isMouseOver, bool isButtonDown)
{
    // A button that is switched on keeps its look while the mouse passes over it.
    if (button.getToggleState())
        isMouseOver = false;

    // The outline is thinnest on a disabled button and thickest under the mouse or when pressed.
    const auto thickness = ! button.isEnabled() ? 0.4f : ((isMouseOver || isButtonDown) ? 1.2f : 0.7f);
    // A stroke lies half on each side of its path, so a free edge is inset by half the thickness
    // to keep the line inside the component: 0.6 for a 1.2 outline. A connected edge is inset by
    // only 0.1, which brings the face almost up to its neighbour.
    const auto half = thickness * 0.5f;
    const auto indentL = button.isConnectedOnLeft() ? 0.1f : half;
    const auto indentR = button.isConnectedOnRight() ? 0.1f : half;
    const auto indentT = button.isConnectedOnTop() ? 0.1f : half;
    const auto indentB = button.isConnectedOnBottom() ? 0.1f : half;

    // The lozenge derives its shading, highlight and outline from this one colour, so fading it
    // here fades the whole button.
    const auto colour = buttonStateColour (background, isMouseOver, isButtonDown)
                            .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // A free, enabled 100 x 25 button at rest has a 0.7 outline and so gets a face of 99.3 x 24.3
    // at (0.35, 0.35).
    drawLozenge (g, indentL, indentT,
                 (float) button.getWidth() - indentL - indentR, (float) button.getHeight() - indentT - indentB,
                 colour, thickness,
                 button.isConnectedOnLeft(), button.isConnectedOnRight(),
                 button.isConnectedOnTop(), button.isConnectedOnBottom());
}

void CLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The font follows the button's height, 20 for a button 25 high. The text colour is the "on"
    // colour in both toggle states.
    const auto font = getRegularFont ((float) (button.getHeight() - 5));
    g.setFont (font);
    g.setColour (button.findColour (juce::TextButton::textColourOnId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // For a free 100 x 25 button the corner size is 12 and the font limit 20 * 0.6 = 12, so each
    // side indent is min (12, 2 + 12 / 2) = 8 and the text gets 84 pixels. A connected side
    // divides by 4 instead and gives 5, since no rounded corner has to be avoided there.
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    // On a very narrow button the indents can use up the whole width; no text is drawn then.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

void CLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isButtonDown)
{
    // The box is centred vertically and stops growing at 20 pixels: a button 40 high has a box of
    // 20 that starts at y 10, one 18 high a box of 14 at y 2.
    const auto height = button.getHeight();
    const auto boxSize = (float) juce::jmin (20, height - 4);
    const auto boxY = ((float) height - boxSize) * 0.5f;
    const auto isRadio = button.getRadioGroupId() > 0;

    // The box is designed in a 7 x 7 (circle) or 6 x 6 (square) space placed at y 2, so the
    // tick rises above the box; the design is scaled onto the box.
    const auto designSize = isRadio ? 7.0f : 6.0f;
    const auto scale = boxSize / designSize;
    // The order counts: the design is first moved up by 2 so that its box starts at 0, then
    // scaled, then moved down in real pixels. With a 20-pixel square box at y 10 the scale is
    // 3.33, and the tick's highest point, y 0 in the design, lands at 10 - 6.67 = 3.33.
    const auto toBox = juce::AffineTransform::translation (0.0f, -2.0f).scaled (scale).translated (0.0f, boxY);

    // A button no more than 4 pixels high leaves no room for a box.
    if (boxSize > 0.0f)
    {
        juce::Path shape;
        if (isRadio)
            shape.addEllipse (0.0f, 2.0f, 7.0f, 7.0f);
        else
            shape.addRectangle (0.0f, 2.0f, 6.0f, 6.0f);
        shape.applyTransform (toBox);

        if (isButtonDown)
        {
            // The tint is filled from the snapped shape too, so like the stroke it does not vary
            // with where the repaint began.
            g.setColour (lightGrey.withAlpha (0.1f));
            g.fillPath (onRendererGrid (shape));
        }
        g.setColour (juce::Colours::black);
        // The shape is already in pixels here, while the tick below is still in design units and
        // passes toBox along. Both stroke widths are in pixels and stay the same for every box
        // size.
        strokeOnRendererGrid (g, shape, 1.0f);

        if (button.getToggleState())
        {
            juce::Path tick;
            tick.startNewSubPath (1.5f, isRadio ? 4.0f : 3.0f);
            tick.lineTo (isRadio ? 4.0f : 3.0f, isRadio ? 7.0f : 6.0f);
            tick.lineTo (isRadio ? 7.0f : 6.0f, 0.0f);
            g.setColour (isButtonDown ? juce::Colours::black : grey);
            strokeOnRendererGrid (g, tick, 2.5f, toBox);
        }
    }

    if (button.getButtonText().isNotEmpty())
    {
        // The colour has to be set before the opacity: setOpacity changes the current fill, and a
        // later setColour would replace it along with its alpha.
        g.setColour (button.findColour (juce::ToggleButton::textColourId));
        g.setFont (juce::jmin ((float) height * 0.6f, 15.0f));
        if (! button.isEnabled())
            g.setOpacity (0.5f);

        // The text starts 5 pixels after the box and ends 2 before the right edge: with a box of
        // 20 in a button 120 wide it runs from 25 to 118.
        const auto box = (int) boxSize;
        g.drawFittedText (button.getButtonText(), box + 5, 4, button.getWidth() - box - 7, height - 4,
                          juce::Justification::centredLeft, 10);
    }
}

juce::Font CLookAndFeel::getAlertWindowFont()
{
    return getRegularFont (12.0f);
}

void CLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                      bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                      const juce::String& text, const juce::String& shortcutKeyText,
                                      const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Each occurrence in the shortcut text is replaced before the framework draws the item; the
    // item's own text is passed on unchanged.
    const auto shortcut = shortcutKeyText.replace (juce::String::charToString (visibleSpaceSign), "Space");
    LookAndFeel_V2::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                       text, shortcut, icon, textColour);
}

void CLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent& menuBar)
{
    // These ids belong to the application, so the framework has no defaults for them. Unless a
    // scheme or the component sets them, findColour falls back to black.
    g.fillAll (menuBar.findColour (menuBarBackgroundColourId));
    g.setColour (menuBar.findColour (menuBarLineColourId));
    g.fillRect (0, 0, width, 1);
    g.fillRect (0, height - 1, width, 1);
}

juce::Font CLookAndFeel::getMenuBarFont (juce::MenuBarComponent& menuBar, int, const juce::String&)
{
    return getRegularFont ((float) menuBar.getHeight() * 0.7f);
}

void CLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                 int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

    if (box.isEnabled())
    {
        // The arrow points down: in a 20 x 20 button area at (80, 0) its base runs from 86 to 94
        // at y 11 and its tip is at (90, 15). A disabled box has no arrow, which is the only sign
        // of its state here.
        const auto x = (float) buttonX, y = (float) buttonY, w = (float) buttonW, h = (float) buttonH;
        juce::Path arrow;
        arrow.addTriangle (x + 0.5f * w, y + 0.75f * h, x + 0.7f * w, y + 0.55f * h, x + 0.3f * w, y + 0.55f * h);
        g.setColour (box.findColour (juce::ComboBox::arrowColourId));
        g.fillPath (arrow);
    }
}

juce::Font CLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The cap takes over at a height of about 18: a box 16 high gets 13.6, one 24 high gets 15
    // rather than 20.4.
    return getRegularFont (juce::jmin (15.0f, (float) box.getHeight() * 0.85f));
}

void CLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While the label is edited its text is left to the editor on top; drawing it here as well
    // could show the old text behind the new. The outline remains.
    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        // The label's own font is used for drawing, not the one from getLabelFont.
        const auto font = label.getFont();
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        // Allows as many lines as fit whole, two for an area 40 high and a font of 15. The minimum
        // of 1 keeps the text of a label lower than its font from vanishing.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
        g.drawRect (label.getLocalBounds());
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
        g.drawRect (label.getLocalBounds());
    }
}

juce::Font CLookAndFeel::getLabelFont (juce::Label&)
{
    return getRegularFont (14.0f);
}

void CLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    const auto fw = (float) w, fh = (float) h;
    // Each value gives one diagonal from the bottom edge to the right edge, the first from corner
    // to corner and the last a short one near the bottom right. The black line one pixel further
    // along gives the grey one its shadow. The ends lie a pixel outside the area, so the lines are
    // cut off at the edge instead of stopping short of it.
    for (const auto i : { 0.0f, 0.3f, 0.6f, 0.9f })
    {
        g.setColour (grey);
        g.drawLine (fw * i, fh + 1.0f, fw + 1.0f, fh * i, 1.0f);
        g.setColour (juce::Colours::black);
        g.drawLine (fw * i + 1.0f, fh + 1.0f, fw + 1.0f, fh * i + 1.0f, 1.0f);
    }
}

void CLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                               int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                               bool drawTitleTextOnLeft)
{
    if (w * h == 0)
        return;

    g.setGradientFill (juce::ColourGradient::vertical (window.findColour (titleBarTopColourId), 0.0f,
                                                       window.findColour (titleBarBottomColourId), (float) h));
    g.fillAll();

    // The leading space separates the title from the icon or the left end; it is measured with the
    // title, so the widths below include it.
    const auto title = " " + window.getName();
    constexpr int iconSize = 16;
    const auto iconW = icon != nullptr ? iconSize : 0;
    // A narrow window (one SPL meter tile) shows its whole title in a smaller font rather
    // than a cut one; below the smallest size it is squeezed, and cut only last.
    juce::Font font ((float) h * 0.65f, juce::Font::bold);
    // With a bar 26 high the font starts at 16.9. A title 130 wide in 100 pixels of room is set at
    // 16.9 * 100 / 130 = 13. One 200 wide would need 8.45 and stops at 11.7, where it is still
    // about 138 wide; squeezing to 0.7 then makes it fit. Without any room the font is left as it
    // is.
    const float room = (float) (titleSpaceW - iconW), wanted = font.getStringWidthFloat (title);
    if (room > 0.0f && wanted > room)
        font.setHeight (juce::jmax ((float) h * smallestTitleShare, font.getHeight() * room / wanted));
    g.setFont (font);
    // The title is centred on the whole bar and only then pushed into the space between the
    // buttons. With a bar of 300, a space from 10 to 210 and a text of 160, it moves from 70 to
    // 50. As the width is capped at the space first, the last shift cannot take it past the left
    // limit.
    auto textW = juce::jmin (titleSpaceW, font.getStringWidth (title) + iconW);
    auto textX = (w - textW) / 2;
    if (drawTitleTextOnLeft || textX < titleSpaceX)
        textX = titleSpaceX;
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    // The icon's width is part of textW up to here, so that icon and title are centred together;
    // what remains afterwards is for the title alone.
    if (icon != nullptr)
    {
        g.drawImageWithin (*icon, textX, (h - iconSize) / 2, iconSize, iconSize, juce::RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    const auto isActive = window.isActiveWindow();
    // A text colour set on the window or on this look-and-feel is used for active and inactive
    // windows alike. Without one the colour is derived from the window's background, with less
    // contrast while the window is inactive.
    if (window.isColourSpecified (juce::DocumentWindow::textColourId) || isColourSpecified (juce::DocumentWindow::textColourId))
        g.setColour (window.findColour (juce::DocumentWindow::textColourId));
    else
        g.setColour (window.getBackgroundColour().contrasting (isActive ? 0.7f : 0.4f));

    g.drawFittedText (title, textX, 0, textW, h, juce::Justification::centredLeft, 1, 0.7f);
}

// The button is allocated here and handed over; the window that asks for it becomes its owner.
juce::Button* CLookAndFeel::createDocumentWindowButton (int buttonType)
{
    juce::String name;
    switch (buttonType)
    {
        case juce::DocumentWindow::closeButton:    name = "Close"; break;
        case juce::DocumentWindow::minimiseButton: name = "Minimize"; break;
        case juce::DocumentWindow::maximiseButton: name = "Maximize"; break;
        default:                                   return nullptr;
    }

    auto* button = new juce::ImageButton (name);
    // The first flag keeps the button from taking on the 32-pixel size of the images; the other
    // two scale the images to whatever size it is given and keep them square.
    button->setImages (false, true, true,
                       makeTitleButtonImage (buttonType, TitleButtonState::normal), 1.0f, juce::Colours::transparentBlack,
                       makeTitleButtonImage (buttonType, TitleButtonState::over), 1.0f, juce::Colours::transparentBlack,
                       makeTitleButtonImage (buttonType, TitleButtonState::down), 1.0f, juce::Colours::transparentBlack);
    return button;
}

void CLookAndFeel::drawTabbedButtonBarBackground (juce::TabbedButtonBar& bar, juce::Graphics& g)
{
    // Inside a tabbed component the bar takes that component's plain background and blends in with
    // it; a bar used by itself gets a diagonal gradient.
    if (auto* tabbed = dynamic_cast<juce::TabbedComponent*> (bar.getParentComponent()))
    {
        g.fillAll (tabbed->findColour (juce::ResizableWindow::backgroundColourId));
        return;
    }

    g.setGradientFill (juce::ColourGradient (bar.findColour (juce::TabbedComponent::backgroundColourId), 0.0f, 0.0f,
                                             bar.findColour (juce::ResizableWindow::backgroundColourId),
                                             (float) bar.getWidth(), (float) bar.getHeight(), false));
    g.fillAll();
}

void CLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int w, int h)
{
    constexpr float shadowSize = 0.2f;
    juce::Rectangle<int> shadowRect, line;
    // Both points start at the origin and each case below sets only the coordinate across the bar,
    // so the gradient runs straight away from the edge next to the content. Its dark end is
    // point1, which stays at 0 where that edge is the left or the top one.
    juce::ColourGradient gradient (juce::Colours::black.withAlpha (bar.isEnabled() ? 0.25f : 0.15f), 0.0f, 0.0f,
                                   juce::Colours::transparentBlack, 0.0f, 0.0f, false);

    switch (bar.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            gradient.point1.x = (float) w;
            gradient.point2.x = (float) w * (1.0f - shadowSize);
            shadowRect.setBounds ((int) gradient.point2.x, 0, w - (int) gradient.point2.x, h);
            line.setBounds (w - 1, 0, 1, h);
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            gradient.point2.x = (float) w * shadowSize;
            shadowRect.setBounds (0, 0, (int) gradient.point2.x, h);
            line.setBounds (0, 0, 1, h);
            break;
        case juce::TabbedButtonBar::TabsAtTop:
            // For a bar 30 high the shadow fades from y 30 up to y 24 and fills the 6 pixels
            // between, and the line takes the last row, y 29.
            gradient.point1.y = (float) h;
            gradient.point2.y = (float) h * (1.0f - shadowSize);
            shadowRect.setBounds (0, (int) gradient.point2.y, w, h - (int) gradient.point2.y);
            line.setBounds (0, h - 1, w, 1);
            break;
        case juce::TabbedButtonBar::TabsAtBottom:
            gradient.point2.y = (float) h * shadowSize;
            shadowRect.setBounds (0, 0, w, (int) gradient.point2.y);
            line.setBounds (0, 0, w, 1);
            break;
    }

    g.setGradientFill (gradient);
    // The extra 2 pixels cover the ends of the strip and any fraction lost in rounding. Past the
    // faded end the gradient is fully transparent, so nothing shows there.
    g.fillRect (shadowRect.expanded (2, 2));
    g.setColour (bar.findColour (juce::TabbedButtonBar::tabOutlineColourId));
    // Comes after the shadow, which would otherwise darken the line.
    g.fillRect (line);
}

void CLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const auto bounds = header.getLocalBounds();
    g.setGradientFill (juce::ColourGradient::vertical (lightGrey, 0.0f, grey, (float) (bounds.getHeight() - 1)));
    g.fillAll();

    g.setColour (juce::Colour (0x33000000));
    g.fillRect (bounds.withTop (bounds.getBottom() - 1));
    // Counts visible columns only, to match the index getColumnPosition expects. The separators
    // stop one pixel above the bottom line: the colour is translucent, and an overlap would show
    // as a darker dot.
    for (int i = header.getNumColumns (true); --i >= 0;)
        g.fillRect (header.getColumnPosition (i).removeFromRight (1).withHeight (bounds.getHeight() - 1));
}

void CLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName,
                                          int, int width, int height, bool, bool, int columnFlags)
{
    juce::Rectangle<int> area (4, 0, width - 8, height);

    const auto forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const auto backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        // In a sorted column 100 wide and 24 high the arrow is 15 wide and runs from 81 to 96.
        // Sorted forwards, its tip is at y 8.4 above a base at 15.6, so it points up; sorted
        // backwards the two change places.
        const auto arrowW = 1.25f * (float) height * 0.5f;
        const auto right = (float) area.getRight();
        const auto tipY = (float) height * (forwards ? 0.35f : 0.65f);
        const auto baseY = (float) height * (forwards ? 0.65f : 0.35f);
        juce::Path arrow;
        arrow.addTriangle (right - arrowW, baseY, right, baseY, right - arrowW * 0.5f, tipY);
        g.setColour (juce::Colour (0x99000000));
        g.fillPath (arrow);
        // Ends the name's area where the arrow begins, so a long column name is shortened rather
        // than drawn over the arrow.
        area.setRight ((int) (right - arrowW));
    }

    g.setColour (juce::Colours::black);
    g.setFont (juce::Font ((float) height * 0.5f, juce::Font::bold));
    g.drawFittedText (columnName, area, juce::Justification::centredLeft, 1);
}
