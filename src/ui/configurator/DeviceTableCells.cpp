/*
 * Paints rows and text cells, builds the editors and toggles that go into wrapped cells, and
 * brings the user back to an editor whose name was refused. An editor from makeEditor refits its
 * font through showWhole on each resize, but showWhole does nothing while the editor has the
 * focus, so code that changes the text must call it after the focus has gone. refuseName shows an
 * alert and then goes through focusAndSelectAll. The only state kept is a font height stored in
 * each editor and the short-lived FocusRetry objects.
 */
#include "ui/configurator/DeviceTableCells.h"

#include "app/Localiser.h"

namespace DeviceTableCells
{
void paintRow (juce::Graphics& g, bool selected, bool holdsItem, int width, int height)
{
    // countToFill can add rows beyond the items; these stay white even when selected.
    g.fillAll (selected && holdsItem ? selectedColour : rowColour);
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

void paintText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                juce::Justification justification, int width, int height)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, 2, 0, width - 4, height, justification, true);
    g.setColour (juce::Colours::black);
    g.drawVerticalLine (width - 1, 0.0f, (float) height);
}

namespace
{
const juce::Identifier fullFontHeight { "fullFontHeight" };

/** A cell's editor, which the table sizes only after it has its text. */
class WholeTextEditor : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    void resized() override
    {
        juce::TextEditor::resized();
        showWhole (*this);
    }
};
}

void showWhole (juce::TextEditor& editor)
{
    if (editor.hasKeyboardFocus (true))
        return;
    auto& properties = editor.getProperties();
    // The full height is stored once, before any shrinking. Without it each call would start from
    // the last reduced font, and a shorter text could not grow back.
    if (! properties.contains (fullFontHeight))
        properties.set (fullFontHeight, editor.getFont().getHeight());
    auto font = editor.getFont().withHeight ((float) properties[fullFontHeight]);
    const auto room = (float) (editor.getWidth() - editor.getLeftIndent() - editor.getBorder().getLeftAndRight() - 2);
    // With a full height of 14 and room for 100 pixels, a text 120 wide gets 14 * 100 / 120 =
    // 11.7. One 150 wide would need 9.3, below the minimum of 10, and stays at 14. An editor not
    // yet sized has no positive room and keeps the full font too.
    const auto wanted = font.getStringWidthFloat (editor.getText());
    // A text too long even for the smallest font keeps the full one: its start reads best.
    if (room > 0.0f && wanted > room && font.getHeight() * room / wanted >= minimumFontHeight)
        font.setHeight (font.getHeight() * room / wanted);
    editor.setFont (font);
    editor.applyFontToAllText (font, true);
    editor.setCaretPosition (0);
}

std::unique_ptr<juce::TextEditor> makeEditor (const juce::String& name, int maxLength, const juce::String& allowed,
                                              juce::TextEditor::Listener& listener)
{
    auto editor = std::make_unique<WholeTextEditor> (name);
    editor->setMultiLine (false, false);
    editor->setColour (juce::TextEditor::textColourId, textColour);
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentWhite);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::white);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    editor->setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    editor->setWantsKeyboardFocus (true);
    editor->setPopupMenuEnabled (false);
    editor->setEscapeAndReturnKeysConsumed (true);
    editor->setInputRestrictions (maxLength, allowed);
    // The editor keeps only a pointer, so the listener must outlive it or be removed first.
    editor->addListener (&listener);
    return editor;
}

void setTextColour (juce::TextEditor& editor, juce::Colour colour)
{
    editor.setColour (juce::TextEditor::textColourId, colour);
    // The colour id counts only for text inserted later; the text already there has to be
    // recoloured separately.
    editor.applyColourToAllText (colour, true);
}

std::unique_ptr<CGridToggleBtn> makeToggle()
{
    auto toggle = std::make_unique<CGridToggleBtn>();
    auto& button = toggle->getButton();
    button.setColour (juce::ToggleButton::tickColourId, textColour);
    button.setColour (juce::ToggleButton::tickDisabledColourId, unusedColour);
    button.setInterceptsMouseClicks (false, false);
    return toggle;
}

// The cell owns the component, but is itself returned as a raw pointer, so the caller must delete
// it or pass it to an owner.
CellContainerComponent* wrap (std::unique_ptr<juce::Component> component, bool takesClicks)
{
    component->setInterceptsMouseClicks (takesClicks, takesClicks);
    auto* cell = new CellContainerComponent (std::move (component));
    cell->setEdges (CellContainerComponent::rightEdge);
    cell->setMargins (0, 0, 1, 1);
    cell->setInterceptsMouseClicks (takesClicks, takesClicks);
    return cell;
}

namespace
{
/** Takes the focus every 50 ms until it has held for two ticks (the window's own focus-in,
    which comes late, gives the focus to the window itself), or a second has passed; deletes
    itself. */
class FocusRetry : private juce::Timer
{
public:
    explicit FocusRetry (juce::TextEditor& target) : editor (&target) { startTimer (50); }

private:
    void timerCallback() override
    {
        // Ticks on which the focus is held count too, so the object is gone by the twentieth tick
        // (20 * 50 ms) at the latest. It also ends when the editor has been deleted.
        if (editor == nullptr || --ticksLeft == 0)
        {
            delete this;
            return;
        }
        if (editor->hasKeyboardFocus (false))
        {
            if (++ticksHeld >= 2)
                delete this;
            return;
        }
        // The two ticks must follow each other: losing the focus in between starts the count
        // again.
        ticksHeld = 0;
        editor->grabKeyboardFocus();
        editor->selectAll();
    }

    juce::Component::SafePointer<juce::TextEditor> editor;
    int ticksLeft = 20, ticksHeld = 0;
};
}

void focusAndSelectAll (juce::TextEditor& editor)
{
    editor.grabKeyboardFocus();
    editor.selectAll();
    new FocusRetry (editor);
}

bool isRefusedName (const juce::StringArray& names, int row, const juce::String& newName)
{
    if (newName.isEmpty())
        return true;
    // The row's own name passes before the others are compared. With "Mic" and "Line", row 0 may
    // become "MIC", since the loop skips its own row, but not "line". A row out of range reads as
    // an empty name, so the new name is compared with every row.
    if (newName == names[row])
        return false;
    for (int other = 0; other < names.size(); ++other)
        if (other != row && names[other].equalsIgnoreCase (newName))
            return true;
    return false;
}

void refuseName (juce::TextEditor& editor, const juce::String& alertKey)
{
    juce::Component::SafePointer<juce::TextEditor> target (&editor);
    Localiser::getInstance()->showAlertAsync (alertKey, [target]
    {
        if (target != nullptr)
            focusAndSelectAll (*target);
    });
}

void restoreText (juce::TextEditor& editor, const juce::String& keptText, juce::Component& table)
{
    editor.setText (keptText, juce::dontSendNotification);
    editor.setCaretPosition (0);
    // The focus leaves only after the kept text is back, so that a focus-loss handler finds that
    // text, and before showWhole, which would otherwise return at once.
    table.grabKeyboardFocus();
    showWhole (editor);
}

int countToFill (const juce::TableListBox& table, int numItems)
{
    const int rowHeight = juce::jmax (1, table.getRowHeight());
    const int visibleHeight = table.getHeight() - table.getHeaderHeight();
    // A table 200 high with a header of 28 and rows of 20 has room for 172 / 20 = 8 rows, so 3
    // items give 8 rows and 12 items give 12.
    return juce::jmax (1, numItems, visibleHeight / rowHeight);
}
}
