#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one look-and-feel of the application.

    The application owns it and makes it the framework's default at start-up; the colour-
    scheme controller sets the colours of the current scheme on it, and components read their
    colours from it by colour id. It draws buttons, toggle buttons, combo boxes, labels, the
    menu bar, window title bars with their buttons, tab bars, table headers and the corner
    resizer in its own way and keeps the framework's (LookAndFeel_V2) drawing for the rest.

    Text is set in DejaVu Sans (Debian's fonts-dejavu-core), read once at construction; every
    default sans-serif font of the application maps to it (regular or bold). A font file that
    cannot be read leaves the framework's own typeface in use. The title-bar button images
    are drawn in code.

    Message thread only: it is used while components paint. */
class CLookAndFeel : public juce::LookAndFeel_V2
{
public:
    CLookAndFeel();
    ~CLookAndFeel() override;

    /** "<Sans-Serif>" with no, "Regular" or "<Regular>" style gives DejaVu Sans, with "Bold"
        DejaVu Sans Bold; every other font the framework's own look-up. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;

    int getAlertWindowButtonHeight() override { return 19; }
    juce::Font getAlertWindowFont() override;

    /** The framework's item, with the visible-space sign of shortcut texts spelt "Space". */
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    /** The title in a bold font of 0.65 of the bar's height, smaller (down to
        smallestTitleShare of it) and then squeezed where the space between the buttons is
        narrower than the title. */
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    static constexpr float smallestTitleShare = 0.45f;
    /** Image buttons "Close", "Minimize" and "Maximize"; nullptr for other types. */
    juce::Button* createDocumentWindowButton (int buttonType) override;

    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    /** The framework's layout; the file list takes the skin's list background (see the .cpp). */
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent* fileList,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    /** A font set directly in the regular typeface. */
    juce::Font getRegularFont (float height) const;

    /** Colour ids of the application's own components (the built-in schemes give them). */
    enum ColourIds
    {
        menuBarBackgroundColourId = 0x1300,
        menuBarLineColourId = 0x1301,
        titleBarTopColourId = 0x1302,
        titleBarBottomColourId = 0x1303
    };

private:
    juce::Typeface::Ptr regularTypeface, boldTypeface;

    JUCE_DECLARE_NON_COPYABLE (CLookAndFeel)
};

/** The colour of a button face in its state: contrasting (0.2) when down, contrasting (0.1)
    when only the mouse is over it, else the colour itself. */
juce::Colour buttonStateColour (juce::Colour colour, bool isMouseOver, bool isButtonDown);

/** Adds a closed rectangle whose corners are each a quarter circle of the corner size or
    square, clockwise from the top-left corner. */
void addPartlyRoundedRectangle (juce::Path& path, float x, float y, float w, float h, float cornerSize,
                                bool roundTopLeft, bool roundTopRight, bool roundBottomRight, bool roundBottomLeft);
