// The look-and-feel: typefaces, the drawing rules that can be seen in pixels, and a window
// of standard controls in each built-in scheme, saved as a screenshot artefact.

#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"

#include "ScreenshotSupport.h"
#include "TestSupport.h"

namespace
{
// Draws components and menu items into images and judges the look-and-feel by their pixels,
// alongside direct checks of its fonts, sizes and window buttons. Small controls are painted
// straight into an image without a window, starting from full transparency so that alpha can be
// measured. The last test opens a window full of standard controls in each built-in scheme, saves
// a screenshot and compares chosen points with the scheme's colours. There the scheme has to be
// selected before the window is built, because the window reads its background colour as it is
// constructed.
juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

TEST (LookAndFeel, DefaultSansSerifFontsUseDejaVu)
{
    CLookAndFeel lookAndFeel;
    const auto regular = lookAndFeel.getTypefaceForFont (juce::Font (12.0f));
    const auto bold = lookAndFeel.getTypefaceForFont (juce::Font (12.0f, juce::Font::bold));
    ASSERT_NE (regular, nullptr);
    EXPECT_EQ (regular->getName(), "DejaVu Sans");
    EXPECT_EQ (bold->getName(), "DejaVu Sans");
    EXPECT_EQ (bold->getStyle(), "Bold");
    // Compares pointers: the same typeface object has to come back whether the font is the default
    // one or asks for the sans-serif family by name, and at 10, 12 or 14 points of height alike.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", 10.0f)), regular);
    EXPECT_EQ (lookAndFeel.getRegularFont (14.0f).getTypefacePtr(), regular);

    // Italic and other families go to the framework's own look-up.
    const juce::Font others[] { juce::Font (12.0f, juce::Font::italic),
                                juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold Italic", 12.0f),
                                juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain) };
    // Each of these would look wrong if it were caught by the rule for the two typefaces above:
    // the italics would lose their slant and the fixed-width font its even spacing.
    for (const auto& font : others)
    {
        const auto typeface = lookAndFeel.getTypefaceForFont (font);
        EXPECT_NE (typeface, regular) << font.getTypefaceStyle();
        EXPECT_NE (typeface, bold) << font.getTypefaceStyle();
    }
}

TEST (LookAndFeel, ButtonStatesAndFixedSizes)
{
    const juce::Colour base (0xFF3C4252);
    EXPECT_EQ (buttonStateColour (base, false, false), base);
    EXPECT_EQ (buttonStateColour (base, true, false), base.contrasting (0.1f));
    EXPECT_EQ (buttonStateColour (base, true, true), base.contrasting (0.2f));
    // The third argument outranks the second: with it set the contrast is 0.2 whatever the second
    // says, and the second alone gives 0.1.
    EXPECT_EQ (buttonStateColour (base, false, true), base.contrasting (0.2f));

    CLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.getAlertWindowButtonHeight(), 19);
    EXPECT_EQ (lookAndFeel.getAlertWindowFont().getHeight(), 12.0f);

    const std::pair<int, const char*> buttons[] {
        { juce::DocumentWindow::closeButton, "Close" },
        { juce::DocumentWindow::minimiseButton, "Minimize" },
        { juce::DocumentWindow::maximiseButton, "Maximize" },
    };
    for (const auto& [type, name] : buttons)
    {
        // The caller owns the button that is returned, hence the unique_ptr.
        std::unique_ptr<juce::Button> button (lookAndFeel.createDocumentWindowButton (type));
        ASSERT_NE (button, nullptr) << name;
        EXPECT_EQ (button->getName(), name);
        auto* imageButton = dynamic_cast<juce::ImageButton*> (button.get());
        ASSERT_NE (imageButton, nullptr);
        EXPECT_TRUE (imageButton->getNormalImage().isValid());
        EXPECT_TRUE (imageButton->getDownImage().isValid());
    }
    // The framework's button types are the bits 1, 2 and 4, so 8 is none of them and must give no
    // button.
    EXPECT_EQ (lookAndFeel.createDocumentWindowButton (8), nullptr);

    juce::Path path;
    // The first flag rounds the top-left corner, the second would round the top-right. With a
    // radius of 4 the top-left arc has its centre at (4, 4); the point (0.3, 0.3) is about 5.2
    // away from it and so outside. The point (19.5, 0.5) would be about 4.9 from the centre of a
    // rounded top-right corner, so it is inside only because that corner is square.
    addPartlyRoundedRectangle (path, 0.0f, 0.0f, 20.0f, 10.0f, 4.0f, true, false, false, false);
    EXPECT_TRUE (path.contains (19.5f, 0.5f));    // square top-right corner
    EXPECT_FALSE (path.contains (0.3f, 0.3f));    // rounded top-left corner
}

TEST (LookAndFeel, DisabledTextButtonIsDrawnAtHalfAlphaInTheOnTextColour)
{
    CLookAndFeel lookAndFeel;
    const auto drawButton = [&] (bool enabled)
    {
        juce::TextButton button ("MMMM");
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (80, 24);
        // Face, "on" text and "off" text each use a colour channel of their own, so a pixel's
        // strongest channel tells which of them was drawn.
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF0000C0));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFF0000));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF00FF00));
        button.setEnabled (enabled);
        auto image = render (button);
        button.setLookAndFeel (nullptr);
        return image;
    };

    const auto enabled = drawButton (true);
    const auto disabled = drawButton (false);

    // The face, away from the text.
    const auto faceEnabled = enabled.getPixelAt (6, 12);
    const auto faceDisabled = disabled.getPixelAt (6, 12);
    EXPECT_GT (faceEnabled.getAlpha(), 200);
    // Works because the image starts out transparent: what is read is the alpha of the button's
    // own drawing. An opaque face of 255 should come out near 127, with 3 steps left for rounding.
    EXPECT_NEAR (faceDisabled.getAlpha(), faceEnabled.getAlpha() / 2, 3);

    // The text: red (the "on" colour) although the button is not toggled, never green.
    int reddest = 0, greenest = 0;
    for (int y = 0; y < enabled.getHeight(); ++y)
        for (int x = 0; x < enabled.getWidth(); ++x)
        {
            const int r = enabled.getPixelAt (x, y).getRed(), g = enabled.getPixelAt (x, y).getGreen(),
                      b = enabled.getPixelAt (x, y).getBlue();
            // How far red stands out above the stronger of the other two channels. Pure red gives
            // 255, grey gives 0 and the blue face a negative number, so neither the face nor a
            // neutral edge counts as red text.
            reddest = juce::jmax (reddest, r - juce::jmax (g, b));
            greenest = juce::jmax (greenest, g - juce::jmax (r, b));
        }
    EXPECT_GT (reddest, 100);
    // The search starts at 0, so this holds only if no pixel has more green than both red and
    // blue.
    EXPECT_LE (greenest, 0);
}

TEST (LookAndFeel, ToggleBoxFollowsTheButtonHeight)
{
    CLookAndFeel lookAndFeel;
    // Gives the last column with clearly visible ink, or -1 for an empty image. The button has no
    // text, so the box is all there is to find.
    const auto rightmostInk = [&] (int height)
    {
        juce::ToggleButton toggle;
        toggle.setLookAndFeel (&lookAndFeel);
        toggle.setSize (60, height);
        const auto image = render (toggle);
        toggle.setLookAndFeel (nullptr);

        int right = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 100)
                    right = juce::jmax (right, x);
        return right;
    };

    // min (20, height - 4): a 6-pixel box at 10 pixels, 20 from 24 pixels on.
    const std::pair<int, int> cases[] { { 10, 6 }, { 16, 12 }, { 24, 20 }, { 40, 20 } };
    for (const auto& [height, box] : cases)
    {
        // Counted from 0, a box of 6 pixels at the left edge ends in column 5, which is box - 1.
        // One column more is allowed for a soft outline. At height 16 the box is 16 - 4 = 12; at
        // 40 it would be 36 and is held at 20.
        const auto right = rightmostInk (height);
        EXPECT_GE (right, box - 1) << height;
        EXPECT_LE (right, box) << height;
    }
}

/** A table row's background with a ticked "Use" box in it. */
struct TickedRow : public juce::Component
{
    // The look-and-feel is only referred to, so it must outlive the row.
    explicit TickedRow (CLookAndFeel& lookAndFeel)
    {
        tick.setLookAndFeel (&lookAndFeel);
        tick.setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (tick);
        // These bounds are what the test below cuts out of each painted image; the row's height of
        // 22 leaves one pixel free above and below.
        tick.setBounds (5, 1, 20, 20);
        setSize (120, 22);
    }
    ~TickedRow() override { tick.setLookAndFeel (nullptr); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffadd8e6)); }

    juce::ToggleButton tick;
};

TEST (LookAndFeel, ATickIsTheSamePixelsWhereverTheRepaintBegins)
{
    // A window repaints the area that changed into an image of that area's size: what it
    // shows of the tick must not depend on where that area began.
    CLookAndFeel lookAndFeel;
    TickedRow row (lookAndFeel);
    const auto tickArea = row.tick.getBounds();
    // Paints the row as a window would: the image stands for the repainted area, and
    // windowPosition is where the row lies in the window. Returns just the tick's pixels.
    const auto paintedFrom = [&] (juce::Rectangle<int> repainted, juce::Point<int> windowPosition)
    {
        juce::Image image (juce::Image::RGB, repainted.getWidth(), repainted.getHeight(), true);
        {
            juce::Graphics g (image);
            // Image pixel (0, 0) is the window point where the repaint begins, so the row moves by
            // the difference. For a repaint from (20, 94) and a row at (17, 93) the origin is (-3,
            // -1), and the tick at (5, 1) in the row lands at (2, 0).
            g.setOrigin (windowPosition - repainted.getPosition());
            row.paintEntireComponent (g, true);
        }
        // A clipped image shares the pixels of the larger one; the copy stands by itself.
        return image.getClippedImage (tickArea + windowPosition - repainted.getPosition()).createCopy();
    };
    // The reference for all cases: the row painted alone, with no shift.
    const auto whole = paintedFrom (row.getBounds(), {});
    // An outlined box: inside it, away from the tick, the row shows through.
    for (const auto inside : { juce::Point<int> (3, 15), juce::Point<int> (12, 15) })
        EXPECT_EQ (whole.getPixelAt (inside.x, inside.y), juce::Colour (0xffadd8e6)) << inside.toString();
    struct Case { const char* what; juce::Rectangle<int> repainted; juce::Point<int> windowPosition; };
    // Every area must contain the whole tick, or the cut-out would be smaller than the reference.
    // The third fits it exactly: the shift is (-5, -1), which puts the tick at (0, 0).
    const Case cases[] {
        { "the row within a window", { 0, 0, 900, 700 }, { 17, 93 } },
        { "the row far in a window", { 0, 0, 1600, 1000 }, { 1311, 877 } },
        { "the tick alone", tickArea + juce::Point<int> (17, 93), { 17, 93 } },
        { "an area that begins inside the row", { 20, 94, 300, 40 }, { 17, 93 } },
        { "an area that begins left of the row", { 3, 50, 400, 400 }, { 211, 300 } },
    };
    for (const auto& c : cases)
    {
        const auto painted = paintedFrom (c.repainted, c.windowPosition);
        int differing = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                differing += painted.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
        // No tolerance: a shift by a fraction of a pixel would already change the soft edges of
        // the tick.
        EXPECT_EQ (differing, 0) << c.what;
    }
}

TEST (LookAndFeel, SpaceShortcutIsSpeltOut)
{
    CLookAndFeel lookAndFeel;
    const auto drawItem = [&] (const juce::String& shortcut)
    {
        juce::Image image (juce::Image::ARGB, 220, 24, true);
        juce::Graphics g (image);
        // An active item that is neither a separator nor highlighted or ticked and has no submenu,
        // so two images can differ only through the shortcut text.
        lookAndFeel.drawPopupMenuItem (g, image.getBounds(), false, true, false, false, false,
                                       "Start", shortcut, nullptr, nullptr);
        return image;
    };
    // Compares sizes nowhere; both images have to come from drawItem, which makes them all alike.
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // 0x2423 is the Unicode sign for a space, an open box, which has to be drawn as the word
    // "Space".
    const auto sign = drawItem ("Ctrl+" + juce::String::charToString (0x2423));
    EXPECT_TRUE (same (sign, drawItem ("Ctrl+Space")));
    // One letter differs, which shows that the comparison does notice the shortcut's text. Without
    // this the check above would also pass if no shortcut were drawn.
    EXPECT_FALSE (same (sign, drawItem ("Ctrl+Spade")));
}

//==============================================================================
/** A window of the standard controls that the look-and-feel draws. */
class ControlsWindow : public juce::DocumentWindow
{
public:
    // The background is taken from the default look-and-feel once, here, so a scheme selected
    // later would not reach it.
    ControlsWindow()
        : juce::DocumentWindow ("Standard Controls",
                                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                juce::DocumentWindow::allButtons)
    {
        // With the desktop's own title bar the look-and-feel would draw none, and the title bar
        // colour could not be checked.
        setUsingNativeTitleBar (false);
        setResizable (true, true);
        setContentOwned (new Content(), true);
    }

    // The framework's own version is an assertion failure in debug builds, so it has to be
    // overridden even with nothing to do.
    void closeButtonPressed() override {}

    static constexpr int menuBarHeight = 22;

private:
    // Only the names are drawn; no menu is opened, so the menus can be empty.
    struct Menus : juce::MenuBarModel
    {
        juce::StringArray getMenuBarNames() override { return { "File", "View", "Help" }; }
        juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
        void menuItemSelected (int, int) override {}
    };

    struct Content : juce::Component
    {
        Content()
        {
            menuBar.setModel (&menus);
            plain.setButtonText ("Start");
            toggled.setButtonText ("Running");
            toggled.setToggleState (true, juce::dontSendNotification);
            disabled.setButtonText ("Disabled");
            disabled.setEnabled (false);
            left.setButtonText ("Left");
            right.setButtonText ("Right");
            // The two buttons touch at x = 370, and the connected edges tell the look-and-feel to
            // draw them as one joined pair.
            left.setConnectedEdges (juce::Button::ConnectedOnRight);
            right.setConnectedEdges (juce::Button::ConnectedOnLeft);
            check.setButtonText ("Peak hold");
            check.setToggleState (true, juce::dontSendNotification);
            radioA.setButtonText ("Fast");
            radioB.setButtonText ("Slow");
            // A group id other than 0 makes the buttons exclude each other: turning one on turns
            // the other off.
            radioA.setRadioGroupId (1);
            radioB.setRadioGroupId (1);
            radioA.setToggleState (true, juce::dontSendNotification);
            // Item ids start at 1, since 0 means that nothing is selected.
            combo.addItemList ({ "1/3 Octave", "1/6 Octave", "1/12 Octave" }, 1);
            combo.setSelectedId (1);
            label.setText ("Label: 94.0 dB SPL", juce::dontSendNotification);
            label.setFont (juce::Font (14.0f));
            editor.setText ("Editable text");
            slider.setRange (0.0, 10.0);
            slider.setValue (6.0);
            slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);
            // The content has no parent yet, so this colour too comes from the default
            // look-and-feel.
            const auto tabColour = findColour (juce::TabbedComponent::backgroundColourId);
            // The last argument hands each empty page over to the tabs, which delete it.
            for (const auto* name : { "Spectrum", "Transfer", "Impulse" })
                tabs.addTab (name, tabColour, new juce::Component(), true);
            header.addColumn ("Name", 1, 140);
            header.addColumn ("Level", 2, 90);
            header.addColumn ("Weighting", 3, 100);
            header.setSortColumnId (2, true);
            group.setText ("Group");

            for (auto* c : std::initializer_list<juce::Component*> { &menuBar, &plain, &toggled, &disabled, &left, &right,
                                                                    &check, &radioA, &radioB, &combo, &label, &editor,
                                                                    &slider, &tabs, &header, &group })
                addAndMakeVisible (c);
            // Comes last because it calls resized, which lays out the children.
            setSize (460, 330);
        }

        ~Content() override { menuBar.setModel (nullptr); }

        // The test below reads pixels at places this layout leaves free. Below the menu bar the
        // controls end at x = 430 in a content 460 wide, so the strip to their right shows the
        // bare background. Moving a control there would break the colour check.
        void resized() override
        {
            menuBar.setBounds (0, 0, getWidth(), menuBarHeight);
            plain.setBounds (10, 32, 90, 24);
            toggled.setBounds (110, 32, 90, 24);
            disabled.setBounds (210, 32, 90, 24);
            left.setBounds (310, 32, 60, 24);
            right.setBounds (370, 32, 60, 24);
            check.setBounds (10, 66, 130, 22);
            radioA.setBounds (150, 66, 80, 22);
            radioB.setBounds (230, 66, 80, 22);
            combo.setBounds (310, 66, 120, 22);
            label.setBounds (10, 98, 200, 22);
            editor.setBounds (220, 98, 210, 22);
            slider.setBounds (10, 130, 420, 24);
            tabs.setBounds (10, 164, 420, 70);
            header.setBounds (10, 244, 330, 22);
            group.setBounds (10, 274, 420, 46);
        }

        // Declared before the menu bar and so destroyed after it, as the bar keeps a pointer to
        // this model.
        Menus menus;
        juce::MenuBarComponent menuBar;
        juce::TextButton plain, toggled, disabled, left, right;
        juce::ToggleButton check, radioA, radioB;
        juce::ComboBox combo;
        juce::Label label;
        juce::TextEditor editor;
        juce::Slider slider;
        juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
        juce::TableHeaderComponent header;
        juce::GroupComponent group;
    };
};

TEST (LookAndFeel, StandardControlsInEachBuiltInScheme)
{
    vantor::test::ScopedFreshHome home;
    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes (lookAndFeel);
    // Controls with no look-and-feel of their own use the default, so this has to be in place
    // before a window is built.
    vantor::test::ScopedDefaultLookAndFeel asDefault (lookAndFeel);

    for (const auto& schemeName : { ColorSchemeController::defaultDarkName, ColorSchemeController::defaultLightName })
    {
        ASSERT_TRUE (schemes.selectScheme (schemeName));
        ControlsWindow window;
        window.setVisible (true);
        // Lets the window be shown and painted before the picture is taken.
        vantor::test::runMessageLoopFor (50);

        juce::Image shot;
        const auto file = vantor::test::saveScreenshot (window, "controls-" + vantor::test::fileStem (schemeName), shot);
        EXPECT_GT (file.getSize(), 1000) << schemeName;

        // The scheme's colours reach the pixels: window background, title bar, menu bar.
        const auto border = window.getBorderThickness();
        const auto titleHeight = window.getTitleBarHeight();
        // The picture includes frame and title bar, so points in the content are offset by both.
        const auto contentTop = border.getTop() + titleHeight;
        // Allows 2 steps in each channel for rounding while drawing; alpha is not compared.
        const auto near = [] (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
                && std::abs (a.getBlue() - b.getBlue()) <= 2;
        };
        // x = 445 lies in the free strip right of the controls, at the height of the button row.
        EXPECT_TRUE (near (shot.getPixelAt (border.getLeft() + 445, contentTop + 40), schemes.getColour (0x1005700))) << schemeName;
        EXPECT_TRUE (near (shot.getPixelAt (border.getLeft() + 2, border.getTop()), schemes.getColour (0x1302))) << schemeName;
        // Half of 22 is row 11, the middle of the menu bar; x = 300 is to the right of its three
        // names.
        EXPECT_TRUE (near (shot.getPixelAt (border.getLeft() + 300, contentTop + ControlsWindow::menuBarHeight / 2),
                           schemes.getColour (0x1300))) << schemeName;
        // The bar's top row has a scheme colour of its own, apart from the one at mid-height, so
        // both points are needed.
        EXPECT_TRUE (near (shot.getPixelAt (border.getLeft() + 300, contentTop), schemes.getColour (0x1301))) << schemeName;
    }
}
}
