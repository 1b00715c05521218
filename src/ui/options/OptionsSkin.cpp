/*
 * Edits the colours of the current scheme and manages the list of schemes, both held by the scheme
 * controller. A swatch click opens the colour picker, whose answer comes back in colourChosen;
 * naming goes through a prompt that ends in promptFinished. Both handlers change the controller
 * first and then call schemesChanged, which refreshes command states and swatches. Changes to the
 * set of schemes also need refreshList, and the buttons follow the selected row through
 * schemeSelectionChanged.
 */
#include "ui/options/OptionsSkin.h"

#include "app/IColorSchemeController.h"
#include "ui/options/SchemeNameValidator.h"

#include <vector>

namespace
{
// The ids set to the element's own colour with it, in this order.
struct Dependents
{
    int colourId;
    std::vector<int> sameColour;
};

// The lookup goes one level deep: dependents are written directly, without looking for entries of
// their own. Choosing a colour for 0x100 thus writes 13 ids, itself and the 12 listed.
const Dependents sameColourDependents[] {
    { 0x401, { 0x1702 } },
    { 0x202, { 0x1720 } },
    { 0x200, { 0x1721 } },
    { 0x300, { 0x1703 } },
    { 0x301, { 0x1704 } },
    { 0x302, { 0x1722 } },
    { 0x100, { 0x501, 0x1600, 0x1500, 0x601, 0x904, 0x1005801, 0x1005812, 0x1005814, 0x400, 0x621, 0x650, 0x1700 } },
    { 0x500, { 0x1601, 0x903, 0x1501, 0x1690, 0x1005800, 0x620, 0x1701 } },
    { 0x1000500, { 0x622 } },
    { 0x600, { 0x2000 } },
    { 0x602, { 0x1682 } },
};

constexpr int measurementEngineId = 0x800;
constexpr int measurementEngineShadeId = 0x801;
constexpr int dataBarBackgroundId = 0x1000500;
}

// The order here is the order on the page: the first nine go into the left column, the other seven
// into the right. The size is repeated in the class declaration and must match.
const OptionsSkin::SkinElement OptionsSkin::elements[16] {
    { 0x1005700, "Window background:" },
    { 0x401, "Cursor Readout Background:" },
    { 0x202, "Plot background:" },
    { 0x200, "Grid lines:" },
    { 0x300, "Plot axis fill:" },
    { 0x301, "Plot axis fill (focused):" },
    { 0x302, "Plot axis text:" },
    { measurementEngineId, "Measurement Engine:" },
    { 0x100, "Component border:" },
    { 0x500, "Control Area background:" },
    { dataBarBackgroundId, "Data Bar Background:" },
    { 0x600, "SPL meter background:" },
    { 0x602, "SPL meter text:" },
    { 0x1000100, "Button fill:" },
    { 0x1000103, "Button text:" },
    { 0x1000400, "Scroll Bar:" },
};

// Writes the chosen colour, then the ids that copy it, then those computed from it. Setting an id
// directly on the controller would leave the related ones at their old colours.
void OptionsSkin::setElementColour (IColorSchemeController& colourSchemes, int colourId, juce::Colour colour)
{
    colourSchemes.setColour (colourId, colour);

    for (const auto& entry : sameColourDependents)
        if (entry.colourId == colourId)
            for (int dependent : entry.sameColour)
                colourSchemes.setColour (dependent, colour);

    // The shade must stay distinguishable at both ends of the scale: white (brightness 1.0) gets a
    // darker shade, black (0.0) a brighter one.
    if (colourId == measurementEngineId)
        colourSchemes.setColour (measurementEngineShadeId,
                                 colour.getBrightness() > 0.8f ? colour.darker (0.4f) : colour.brighter (0.4f));

    if (colourId == dataBarBackgroundId)
    {
        // Full contrast gives black on a light bar and white on a dark one. The second colour is
        // then chosen to stand out from both the bar and that first colour.
        const auto contrasting = colour.contrasting (1.0f);
        for (int id : { 0x1000541, 0x624 })
            colourSchemes.setColour (id, contrasting);
        const auto contrastingBoth = juce::Colour::contrasting (colour, contrasting);
        for (int id : { 0x1000540, 0x623 })
            colourSchemes.setColour (id, contrastingBoth);
    }
}

// Strips trailing digits before numbering, so that copies of copies do not pile up numbers: from
// "Dark 2" the base is "Dark", and if "Dark" and "Dark 2" exist the result is "Dark 3".
juce::String OptionsSkin::makeUniqueSchemeName (const IColorSchemeController& colourSchemes, const juce::String& proposed)
{
    auto base = proposed.trim();
    while (base.isNotEmpty() && juce::CharacterFunctions::isDigit (base.getLastCharacter()))
        base = base.dropLastCharacters (1).trim();

    // Letter case is ignored, so "dark" counts as taken when "Dark" exists.
    const auto names = colourSchemes.getSchemeNames();
    if (! names.contains (base, true))
        return base;
    // Counting starts at 2 because the bare name stands for the first. The loop ends because the
    // list of names is finite.
    for (int number = 2;; ++number)
        if (const auto candidate = base + " " + juce::String (number); ! names.contains (candidate, true))
            return candidate;
}

OptionsSkin::OptionsSkin (juce::ApplicationCommandManager& commandManager, IColorSchemeController& colourSchemes)
    : commands (commandManager), schemes (colourSchemes), schemeList (colourSchemes, *this)
{
    setName ("Skin Options");

    for (auto* component : std::initializer_list<juce::Component*> { &colourPickerGroup, &restoreDefaultsButton, &saveAsButton,
                                                                      &skinManagerGroup, &schemeList, &loadButton,
                                                                      &renameButton, &deleteButton })
        addAndMakeVisible (component);
    for (auto* button : { &restoreDefaultsButton, &saveAsButton, &loadButton, &renameButton, &deleteButton })
        button->addListener (this);
    // Nothing is selected yet; schemeSelectionChanged enables these once a row is.
    for (auto* button : { &loadButton, &renameButton, &deleteButton })
        button->setEnabled (false);

    for (const auto& element : elements)
    {
        // Each swatch is added together with its label, since resized pairs them by index.
        auto* swatch = swatches.add (new FramedDrawableButton (element.label, element.colourId, schemes.getColour (element.colourId)));
        swatch->setSize (20, 20);
        swatch->addListener (this);
        addAndMakeVisible (swatch);

        auto* label = labels.add (new juce::Label (element.label, element.label));
        label->setSize (185, 20);
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }
}

OptionsSkin::~OptionsSkin() = default;

void OptionsSkin::resized()
{
    const int w = getWidth(), h = getHeight();
    colourPickerGroup.setBounds (10, 10, w - 20, 300);
    restoreDefaultsButton.setBounds (355, 247, 120, 19);
    saveAsButton.setBounds (355, 276, 120, 19);
    skinManagerGroup.setBounds (10, 320, w - 20, h - 330);
    schemeList.setBounds (40, 355, 230, h - 382);
    loadButton.setBounds (355, 355, 120, 19);
    renameButton.setBounds (355, 384, 120, 19);
    deleteButton.setBounds (355, 413, 120, 19);

    for (int i = 0; i < swatches.size(); ++i)
    {
        // Rows are 30 pixels apart: index 8 ends the left column at y = 275, index 9 starts the
        // right one at 35, and index 15 sits at 215, just above the two buttons at 247 and 276.
        // More elements in the right column would run into them.
        const bool firstColumn = i < 9;
        const int y = 35 + 30 * (firstColumn ? i : i - 9);
        labels[i]->setBounds (firstColumn ? 40 : 270, y, 185, 20);
        swatches[i]->setBounds (firstColumn ? 225 : 455, y, 20, 20);
    }
}

void OptionsSkin::lookAndFeelChanged()
{
    // The colours are read from the controller again, as a new look-and-feel can mean a new
    // scheme.
    refreshSwatches();
}

void OptionsSkin::refreshSwatches()
{
    for (auto* swatch : swatches)
        swatch->setSwatchColour (schemes.getColour (swatch->getColourId()));
}

void OptionsSkin::refreshList()
{
    schemeList.updateContent();
    schemeList.repaint();
}

void OptionsSkin::schemesChanged()
{
    // Makes the command manager query its targets again, so that menus and buttons tied to
    // commands show the new state.
    commands.commandStatusChanged();
    refreshSwatches();
}

void OptionsSkin::buttonClicked (juce::Button* button)
{
    const auto selected = schemeList.getSelectedSchemeName();

    // Swatches are recognised by their type and carry their own colour id, so a new element needs
    // no branch here.
    if (auto* swatch = dynamic_cast<FramedDrawableButton*> (button))
    {
        openColourPicker (this, swatch->getColourId(), swatch->getSwatchColour());
    }
    else if (button == &restoreDefaultsButton)
    {
        schemes.selectScheme ("Default Dark");
        schemesChanged();
    }
    else if (button == &saveAsButton)
    {
        const auto current = schemes.getCurrentSchemeName();
        // All existing names are passed as refused, and the suggested text is already a free one.
        openNamePrompt ("Skin Name", makeUniqueSchemeName (schemes, current), schemes.getSchemeNames(), saveAsPrompt);
    }
    else if (button == &loadButton)
    {
        if (selected.isNotEmpty())
        {
            schemes.selectScheme (selected);
            schemesChanged();
        }
    }
    else if (button == &renameButton)
    {
        // Checked here as well as through the button's enabled state, so a built-in scheme is not
        // changed even if the click arrives some other way.
        if (selected.isNotEmpty() && ! schemes.isBuiltInScheme (selected))
        {
            auto others = schemes.getSchemeNames();
            // The scheme's own name is taken out of the refused ones, otherwise it would clash
            // with itself when the name is kept or just its letter case changes.
            others.removeString (selected, false);
            openNamePrompt ("Rename Skin", selected, others, renamePrompt);
        }
    }
    else if (button == &deleteButton)
    {
        if (selected.isNotEmpty() && ! schemes.isBuiltInScheme (selected))
        {
            schemes.deleteScheme (selected);
            schemesChanged();
            refreshList();
            // The deleted row may have been the selected one, so the buttons are set again from
            // whatever is selected now.
            schemeSelectionChanged();
        }
    }
}

void OptionsSkin::openNamePrompt (const juce::String& title, const juce::String& text, juce::StringArray refusedNames, PromptKind kind)
{
    auto* prompt = new InputPrompt (this, title);
    prompt->setFileNameFilter();
    prompt->setValidator (std::make_unique<SchemeNameValidator> (std::move (refusedNames)));
    prompt->setText (text);
    prompt->setListener (this);
    // The kind travels with the prompt and tells promptFinished which action to carry out; it has
    // to be set before the prompt runs.
    prompt->setUserData (kind);
    prompt->runModally ({});
}

void OptionsSkin::schemeSelectionChanged()
{
    const auto selected = schemeList.getSelectedSchemeName();
    // Built-in schemes can be loaded, but not renamed or deleted.
    const bool changeable = selected.isNotEmpty() && ! schemes.isBuiltInScheme (selected);
    loadButton.setEnabled (selected.isNotEmpty());
    renameButton.setEnabled (changeable);
    deleteButton.setEnabled (changeable);
}

void OptionsSkin::promptFinished (InputPrompt& prompt)
{
    const auto text = prompt.getText();
    // An empty text ends the matter with nothing changed.
    if (text.isEmpty())
        return;

    const int kind = prompt.getUserData();
    if (kind == renamePrompt)
    {
        // The scheme to rename is the row selected when the prompt ends, not one remembered from
        // its opening, so the selection has to last until then. An unchanged name is not sent to
        // the controller.
        const auto selected = schemeList.getSelectedSchemeName();
        if (selected.isNotEmpty() && selected != text)
        {
            schemes.renameScheme (selected, text);
            schemesChanged();
        }
    }
    else if (kind == saveAsPrompt)
    {
        schemes.saveCurrentSchemeAs (text);
        schemesChanged();
    }
    refreshList();
}

void OptionsSkin::colourChosen (CColorSelectorDlg& dialog)
{
    // Built-in schemes are kept as they are: the current one is first saved under a free custom
    // name. This must come before the colour is set, or the edit would go to the built-in scheme.
    if (schemes.isBuiltInScheme (schemes.getCurrentSchemeName()))
    {
        schemes.saveCurrentSchemeAs (makeUniqueSchemeName (schemes, customSchemeName));
        refreshList();
        // Selecting the last row relies on the controller adding a new scheme at the end; the list
        // is refreshed first so that it knows the row.
        schemeList.selectRow (schemes.getNumSchemes() - 1);
    }
    // The dialog's index is the colour id that the swatch handed to openColourPicker.
    setElementColour (schemes, dialog.getIndex(), dialog.getSelectedColour());
    schemesChanged();
}
