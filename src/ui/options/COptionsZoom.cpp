/*
 * Twelve preset rows are built on the first resize, filled from the stored presets, and written
 * back when the page is applied. No pointer to an editor is kept: building, showing and applying
 * all find it by a name made of group name, row number and "Min" or "Max", so those three must
 * agree on the spelling. A page that was never built has no editors, which makes applying it a
 * harmless pass that stores nothing.
 */
#include "ui/options/COptionsZoom.h"

#include "app/Localiser.h"
#include "commands/ZoomPresets.h"
#include "ui/widgets/ComponentLookup.h"

#include <cmath>

namespace
{
// Four rows fit one group: the last starts 23 + 3 * 30 = 113 pixels down and is 20 high, so it
// ends at 133 of 150.
constexpr int rowsPerType = 4;
constexpr int groupHeight = 150;
constexpr int rowSpacing = 30;

// Renaming a group renames its editors too, as the caption is part of their ids: type
// relativeTime, row 3 gives "Relative Time3".
juce::String rowPrefix (int type, int row) { return COptionsZoom::groupName (type) + juce::String (row); }
juce::String twoDecimals (float value) { return juce::String (value, 2); }
}

juce::String COptionsZoom::groupName (int type)
{
    switch (type)
    {
        case ZoomPreset::absoluteTime: return "Absolute Time";
        case ZoomPreset::relativeTime: return "Relative Time";
        default: return "Frequency";
    }
}

void COptionsZoom::resized()
{
    // The controls are laid out once, with the width of the first call; later resizes leave them
    // where they are.
    if (! notBuilt)
        return;
    notBuilt = false;

    for (int type = 0; type < 3; ++type)
    {
        // The groups start at 10, 170 and 330.
        const int top = 10 + type * (groupHeight + 10);
        auto* group = controls.add (new juce::GroupComponent ("grp", groupName (type)));
        group->setBounds (10, top, getWidth() - 20, groupHeight);
        addAndMakeVisible (group);
        for (int row = 0; row < rowsPerType; ++row)
            addPresetRow (type, row, top + 23 + row * rowSpacing);
    }

    // Filling comes after building because the editors are looked up among the page's children.
    for (int type = 0; type < 3; ++type)
        for (int row = 0; row < rowsPerType; ++row)
            showPresetRow (type, row);
}

void COptionsZoom::addPresetRow (int type, int row, int y)
{
    const bool relative = type == ZoomPreset::relativeTime;
    const auto addLabel = [&] (const juce::String& text, juce::Rectangle<int> bounds, juce::Justification justification)
    {
        auto* label = new juce::Label ("Lbl", text);
        controls.add (label);
        label->setFont (juce::Font (14.0f));
        label->setJustificationType (justification);
        label->setBounds (bounds);
        addAndMakeVisible (label);
    };
    const auto addEditor = [&] (const juce::String& id, int x)
    {
        auto* editor = new juce::TextEditor (id);
        controls.add (editor);
        editor->setInputRestrictions (8, ".0123456789");
        editor->setBounds (x, y, 70, 20);
        addAndMakeVisible (editor);
    };

    const auto caption = "Zoom " + juce::String (row + 1) + (type == ZoomPreset::frequency ? " (Hz):" : " (ms):");
    addLabel (caption, { 130, y, 100, 20 }, juce::Justification::centredRight);
    addEditor (rowPrefix (type, row) + "Min", 235);
    addLabel (relative ? "+/-" : "To", { 310, y, 30, 20 }, juce::Justification::centred);
    // A relative row has no "Max" editor; the lookup in showPresetRow then finds null and skips
    // it.
    if (! relative)
        addEditor (rowPrefix (type, row) + "Max", 345);
}

void COptionsZoom::showPresetRow (int type, int row)
{
    ZoomPreset preset;
    // Without a stored preset the row's editors stay empty.
    if (! getZoomPreset (type, preset, row))
        return;
    // A relative row shows its negative start, although a minus sign cannot be typed.
    if (auto* editor = findEditor (rowPrefix (type, row) + "Min"))
        editor->setText (twoDecimals (preset.start), false);
    if (auto* editor = findEditor (rowPrefix (type, row) + "Max"))
        editor->setText (twoDecimals (preset.stop), false);
}

juce::TextEditor* COptionsZoom::findEditor (const juce::String& editorId)
{
    return dynamic_cast<juce::TextEditor*> (findChildByName (this, editorId));
}

// Rows are stored one by one, and the first bad one ends the loop with false.
bool COptionsZoom::apply()
{
    for (int type = 0; type < 3; ++type)
        for (int row = 0; row < rowsPerType; ++row)
        {
            const auto minId = rowPrefix (type, row) + "Min";
            auto* minEditor = findEditor (minId);
            if (type == ZoomPreset::relativeTime)
            {
                if (minEditor == nullptr)
                    continue;
                // The sign is dropped because the row may still show its negative start: both
                // "-50.00" and "50" store -50 .. 50. Empty text reads as 0 and is refused.
                const float v = std::abs (minEditor->getText().getFloatValue());
                if (v <= 0.0f)
                    return alertInvalidZoomRange (minId), false;
                storeZoomPreset ({ type, -v, v }, row);
                continue;
            }

            auto* maxEditor = findEditor (rowPrefix (type, row) + "Max");
            if (minEditor == nullptr || maxEditor == nullptr)
                continue;
            const float a = minEditor->getText().getFloatValue();
            const float b = maxEditor->getText().getFloatValue();
            // The two values may be typed in either order: 500 and 20 store 20 .. 500. An empty
            // box counts as 0, so two empty boxes are equal and refused.
            const float start = juce::jmin (a, b), stop = juce::jmax (a, b);
            if (! (stop > start))
                return alertInvalidZoomRange (minId), false;
            storeZoomPreset ({ type, start, stop }, row);
            // Shows the row again so that swapped values appear in the order in which they were
            // stored.
            showPresetRow (type, row);
        }
    return true;
}

void COptionsZoom::alertInvalidZoomRange (const juce::String& editorId)
{
    // A repeat within a second is not shown again; the callback then runs at once.
    Localiser::getInstance()->showAlertAsync ("InvalidZoomRange",
        [page = juce::Component::SafePointer<COptionsZoom> (this), editorId]
        {
            if (page != nullptr)
                page->focusEditor (editorId);
        });
}

void COptionsZoom::focusEditor (const juce::String& editorId)
{
    if (auto* editor = findEditor (editorId))
    {
        editor->grabKeyboardFocus();
        // Moving the caret clears the selection, so selecting all has to come last; typing then
        // replaces the refused value.
        editor->moveCaretToEnd();
        editor->selectAll();
    }
}
