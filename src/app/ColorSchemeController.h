#pragma once

#include "app/CColorScheme.h"
#include "app/IColorSchemeController.h"

#include <vector>

/** The colour-scheme service: the built-in schemes "Default Dark" and "Default Light" (the
    colour ids of every component with their defaults), followed by the user's schemes, one
    "*.xml" file each in the "Skins" folder of the data folder. Construction applies "Default
    Dark" to the look-and-feel.

    Files. Each loaded scheme remembers the file it came from, and writes and deletes reach
    only that file, never a path made from the name inside a file. A new file (save as,
    rename) is named after the scheme with ".xml" and must be a plain file name inside
    "Skins" that no other file holds (letter case ignored); "default" is kept for the legacy
    rule below. Files are written through a temporary file, UTF-8 with an XML declaration.

    Built-in schemes are protected: changing a colour while one is current saves the change
    in a new user scheme ("Default Dark Custom", "Default Dark Custom 2", ...) that becomes
    current. A file from an older version that holds a built-in scheme's name is loaded under
    such a name, so that it can be selected.

    Loading: a file that does not parse, has no usable scheme or no colours is skipped;
    missing ids of the components added after the first schemes are filled from older ids.
    A file "default.xml" is the legacy way to name the current scheme: its scheme's name is
    selected and the file deleted. Loading again replaces the user schemes with the folder's.

    Message thread only. */
class ColorSchemeController : public IColorSchemeController
{
public:
    explicit ColorSchemeController (juce::LookAndFeel& lookAndFeelToColour);
    ~ColorSchemeController() override;

    juce::String loadSchemes() override;
    bool selectScheme (const juce::String& name) override;
    const juce::String& getCurrentSchemeName() const override;
    int getNumSchemes() const override;
    juce::String getSchemeName (int index) const override;
    juce::StringArray getSchemeNames() const override;
    bool isBuiltInScheme (const juce::String& name) const override;
    void deleteScheme (const juce::String& name) override;
    juce::Colour getColour (int id) const override;
    void setColour (int id, juce::Colour colour) override;
    bool saveCurrentSchemeAs (const juce::String& newName) override;
    bool renameScheme (const juce::String& oldName, const juce::String& newName) override;
    void selectNextScheme() override;
    void setListener (Listener* newListener) override { listener = newListener; }

    /** The folder of the scheme files: "Skins" in the user's data folder. */
    static juce::File getSkinsFolder();

    static inline const juce::String defaultDarkName { "Default Dark" };
    static inline const juce::String defaultLightName { "Default Light" };

private:
    int indexOfScheme (const juce::String& name) const;
    void buildBuiltInSchemes();
    static void fillMissingColours (CColorScheme& scheme);
    static bool saveSchemeFile (const CColorScheme& scheme, const juce::File& file);
    /** The file a scheme of that name may be written to: a plain "<name>.xml" inside the
        skins folder that is owner's own file or no file yet; an invalid File when the name
        is taken, built in, reserved or no plain name. */
    juce::File fileForName (const juce::String& name, const CColorScheme* owner) const;
    /** "<base> Custom", "<base> Custom 2", ...: the first that fileForName accepts. */
    juce::String makeCustomName (const juce::String& base) const;
    void tellListener (const juce::String& name);

    juce::LookAndFeel& lookAndFeel;
    std::vector<std::unique_ptr<CColorScheme>> schemes;
    int current = 0;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ColorSchemeController)
};
