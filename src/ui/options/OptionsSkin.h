#pragma once

#include "traces/CColorSelectorDlg.h"
#include "ui/options/FramedDrawableButton.h"
#include "ui/options/IOptionsTab.h"
#include "ui/options/SchemeListBox.h"
#include "ui/widgets/InputPrompt.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IColorSchemeController;

/** The "Skin" page of the Options dialog: the colour schemes (skins), loaded, saved under a
    new name, renamed, deleted or restored to "Default Dark", and sixteen element colours of the
    current scheme changed through swatches. Every action takes effect at once, through the
    colour scheme controller; applying the page does nothing.

    A colour changed while a built-in scheme is current goes to a new scheme, "New Custom Skin"
    (or "New Custom Skin 2", ...), which becomes current. Each element also sets the colour ids
    that depend on it. Scheme names become file names: both name prompts keep characters out
    that a file name cannot hold and refuse names no file can have or a scheme has already.
    Message thread only. */
class OptionsSkin : public juce::Component,
                    public IOptionsTab,
                    private juce::Button::Listener,
                    private SchemeListBox::Listener,
                    private InputPrompt::Listener,
                    private CColorSelectorDlg::Listener
{
public:
    OptionsSkin (juce::ApplicationCommandManager& commandManager, IColorSchemeController& colourSchemes);
    ~OptionsSkin() override;

    bool apply() override { return true; }
    void resized() override;
    void lookAndFeelChanged() override;

    /** An element of the Color Picker: the colour id a scheme stores and its label. */
    struct SkinElement
    {
        int colourId;
        const char* label;
    };
    static const SkinElement elements[16];

    /** Sets the element's colour and the colours that depend on it in the current scheme. */
    static void setElementColour (IColorSchemeController& colourSchemes, int colourId, juce::Colour colour);

    /** The proposed name without its trailing number when no scheme has that name, else with
        the first free number from 2 on ("Ocean 2" gives "Ocean", or "Ocean 3" when "Ocean" is
        taken). Names are compared ignoring case, as the scheme files are. */
    static juce::String makeUniqueSchemeName (const IColorSchemeController& colourSchemes, const juce::String& proposed);

    static inline const juce::String customSchemeName { "New Custom Skin" };

    SchemeListBox& getSchemeList() noexcept { return schemeList; }
    FramedDrawableButton* getSwatch (int index) const { return swatches[index]; }

private:
    enum PromptKind { renamePrompt = 1, saveAsPrompt = 2 };

    void buttonClicked (juce::Button* button) override;
    void schemeSelectionChanged() override;
    void promptFinished (InputPrompt& prompt) override;
    void colourChosen (CColorSelectorDlg& dialog) override;

    void openNamePrompt (const juce::String& title, const juce::String& text, juce::StringArray refusedNames, PromptKind kind);
    void schemesChanged();
    void refreshList();
    void refreshSwatches();

    juce::ApplicationCommandManager& commands;
    IColorSchemeController& schemes;
    juce::GroupComponent colourPickerGroup { "Color Picker", "Color Picker" };
    juce::TextButton restoreDefaultsButton { "Restore Defaults" };
    juce::TextButton saveAsButton { "Save As..." };
    juce::GroupComponent skinManagerGroup { "Skin Manager", "Skin Manager" };
    SchemeListBox schemeList;
    juce::TextButton loadButton { "Load" };
    juce::TextButton renameButton { "Rename" };
    juce::TextButton deleteButton { "Delete" };
    juce::OwnedArray<FramedDrawableButton> swatches;
    juce::OwnedArray<juce::Label> labels;

    JUCE_DECLARE_NON_COPYABLE (OptionsSkin)
};
