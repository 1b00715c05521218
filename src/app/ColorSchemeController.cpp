/*
 * Keeps one list of colour schemes, the two built-in ones at index 0 and 1 and the user's after
 * them, with "current" as an index into it. Selecting a scheme pushes its colours into the
 * look-and-feel and then tells the listener; an edit goes to the scheme, its file, the
 * look-and-feel and the listener in that order. Code that adds, erases or reloads entries has to
 * keep "current" in range, because the getters index with it unchecked. Names for new files pass
 * through fileForName, which compares them with both the list and the disk.
 */
#include "app/ColorSchemeController.h"

#include "app/OutsideXml.h"
#include "app/SafeFiles.h"
#include "app/VantorConstants.h"

namespace
{
/** One colour id with its colour in both built-in schemes. */
struct BuiltInColour
{
    int id;
    // Both colours are 0xAARRGGBB, as juce::Colour takes them: 0xBF393A3C has alpha 0xBF, 191 of
    // 255, and 0x00FFFFFF is fully transparent.
    juce::uint32 dark;
    juce::uint32 light;
};

// In the order "Default Dark" stores them; "Default Light" stores 0x800 to 0x802 after 0x630.
const BuiltInColour builtInColours[] {
    { 0x1005700, 0xFF1A1A1E, 0xFFE3E5EA },
    { 0x1001800, 0xFF1A1A1E, 0xFFE3E5EA },
    { 0x1302, 0xFF505050, 0xFFDADDE9 },
    { 0x1303, 0xFF282828, 0xFFC1C6DA },
    { 0x1300, 0xFFA5A5A5, 0xFFF5F5F5 },
    { 0x1301, 0xFF757374, 0xFFB8C1CA },
    { 0x100, 0xFF5A6470, 0xFF90A0B3 },
    { 0x400, 0xFF5A6470, 0xFF90A0B3 },
    { 0x401, 0xFF0A0A0A, 0xFFF5F5F5 },
    { 0x199, 0xFF7F7F7F, 0xFF7F7F7F },
    { 0x198, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x200, 0xBF393A3C, 0xBFCACED5 },
    { 0x201, 0xBF393A3C, 0xBF393A3C },
    { 0x202, 0xFF0A0A0A, 0xFFF5F5F5 },
    { 0x203, 0x7F8C8C8C, 0x7F8C8C8C },
    { 0x204, 0xFFA6A6A6, 0xFFA6A6A6 },
    { 0x205, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x206, 0xFF0A0A0A, 0xFFF5F5F5 },
    { 0x207, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x208, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x300, 0xFF1D1E22, 0xFFDFE1E7 },
    { 0x301, 0xFF35414D, 0xFFBBC8DA },
    { 0x302, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1200, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1102, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x600, 0xFF0A0A0A, 0xFFF5F5F5 },
    { 0x601, 0xFF5A6470, 0xFF90A0B3 },
    { 0x602, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1500, 0xFF5A6470, 0xFF90A0B3 },
    { 0x1501, 0xFF35414D, 0xFFBBC8DA },
    { 0x900, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x901, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x902, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x903, 0xFF35414D, 0xFFBBC8DA },
    { 0x904, 0xFF5A6470, 0xFF90A0B3 },
    { 0x905, 0xFF000000, 0xFFFFFFFF },
    { 0x800, 0xFF28323C, 0xFFF5F5F5 },
    { 0x801, 0xFF4B5A69, 0xFFB9B9B9 },
    { 0x802, 0xFF76849F, 0xFF6E72BC },
    { 0x500, 0xFF35414D, 0xFFBBC8DA },
    { 0x501, 0xFF5A6470, 0xFF90A0B3 },
    { 0x620, 0xFF35414D, 0xFFBBC8DA },
    { 0x621, 0xFF5A6470, 0xFF90A0B3 },
    { 0x622, 0xFF0A0A0A, 0xFFF5F5FF },
    { 0x623, 0xFF7D818B, 0xFFBBC8DA },
    { 0x624, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x650, 0xFF5A6470, 0xFF90A0B3 },
    { 0x630, 0xFF35414D, 0xFFBBC8DA },
    { 0x1401, 0xFF5A6470, 0xFF90A0B3 },
    { 0x1400, 0xFF35414D, 0xFFBBC8DA },
    { 0x1600, 0xFF5A6470, 0xFF90A0B3 },
    { 0x1601, 0xFF35414D, 0xFFBBC8DA },
    { 0x1690, 0xFF35414D, 0xFFBBC8DA },
    { 0x1691, 0xFF5A6470, 0xFF90A0B3 },
    { 0x1700, 0xFF5A6470, 0xFF90A0B3 },
    { 0x1701, 0xFF35414D, 0xFFBBC8DA },
    { 0x1702, 0xFF0A0A0A, 0xFFF5F5F5 },
    { 0x1703, 0xFF1D1E22, 0xFFDFE1E7 },
    { 0x1704, 0xFF35414D, 0xFFBBC8DA },
    { 0x1720, 0xFF0A0A0A, 0xFFF5F5F5 },
    { 0x1721, 0xBF393A3C, 0xBFCACED5 },
    { 0x1722, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1723, 0xFF7F7F7F, 0xFF7F7F7F },
    { 0x2000, 0xFF0A0A0A, 0xFFF5F5F5 },
    { 0x2001, 0xFF5A6470, 0xFF90A0B3 },
    { 0x1682, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1000100, 0xFF3C4252, 0xFFC1C6DA },
    { 0x1000101, 0xFF7D818B, 0xFF808491 },
    { 0x1000103, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1000102, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1006501, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1000D00, 0xFF3C4252, 0xFFC1C6DA },
    { 0x1000B00, 0xFFC3C8C8, 0xFFF5F5F5 },
    { 0x1000A00, 0xFF000000, 0xFF1E1E1E },
    { 0x1000E00, 0xFF000000, 0xFF1E1E1E },
    { 0x1000281, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1007001, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1000201, 0xFF000000, 0xFF1E1E1E },
    { 0x1000200, 0xFFC3C8C8, 0xFFF5F5F5 },
    { 0x1000400, 0xFF505760, 0xFFF5F5F5 },
    { 0x1000300, 0x00FFFFFF, 0x00000000 },
    { 0x1005800, 0xFF35414D, 0xFFBBC8DA },
    { 0x1005801, 0xFF5A6470, 0xFF90A0B3 },
    { 0x1001810, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1005701, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1001300, 0xFF3C4252, 0xFFC1C6DA },
    { 0x1001500, 0xFFC3C8C8, 0xFFF5F5F5 },
    { 0x1001700, 0x00000000, 0x00000000 },
    { 0x1001400, 0xFF000000, 0xFF1E1E1E },
    { 0x1005410, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1000700, 0xFFC3C8C8, 0xFFF5F5F5 },
    { 0x1000600, 0xFF000000, 0xFF1E1E1E },
    { 0x1005814, 0xFF5A6470, 0xFF90A0B3 },
    { 0x1005812, 0xFF5A6470, 0xFF90A0B3 },
    { 0x1005815, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x1005813, 0xFFC3C8C8, 0xFF324141 },
    { 0x1000500, 0xFF0A0A0A, 0xFFF5F5F5 },
    { 0x1000540, 0xFF7D818B, 0xFFBBC8DA },
    { 0x1000541, 0xFFFBFBFB, 0xFF1E1E1E },
    { 0x2008, 0xFFFFFF00, 0xFFFFA500 },
};

const int lightMovedIds[] { 0x800, 0x801, 0x802 };
constexpr int lightMovedAfterId = 0x630;

/** Ids added after the first schemes were made, filled from an older id when a file lacks
    them; in ascending target order, and no source is itself a target. */
const std::pair<int, int> fallbackIds[] {
    { 0x620, 0x500 }, { 0x621, 0x501 }, { 0x622, 0x1000500 }, { 0x623, 0x1000540 },
    { 0x624, 0x1000103 }, { 0x630, 0x500 }, { 0x650, 0x100 }, { 0x1690, 0x500 },
    { 0x1700, 0x501 }, { 0x1701, 0x600 }, { 0x1702, 0x401 }, { 0x1703, 0x301 },
    { 0x1720, 0x202 }, { 0x1721, 0x200 }, { 0x1722, 0x302 }, { 0x2000, 0x600 },
    { 0x2001, 0x501 }
};

const juce::String skinsFolderName { "Skins" };
const juce::String schemeExtension { ".xml" };
// A file of this name (without extension) names the scheme to select, the older way.
const juce::String legacyFileStem { "default" };
const juce::String customSuffix { " Custom" };
// Bounds the search in makeCustomName, which tests the disk for each candidate.
constexpr int maxCustomNumber = 1000;

bool isMovedInLight (int id)
{
    return std::find (std::begin (lightMovedIds), std::end (lightMovedIds), id) != std::end (lightMovedIds);
}
}

ColorSchemeController::ColorSchemeController (juce::LookAndFeel& lookAndFeelToColour)
    : lookAndFeel (lookAndFeelToColour)
{
    // The schemes come first, since the lookup and applyTo need a filled list. No listener can be
    // set yet, so the colours are applied directly instead of through selectScheme.
    buildBuiltInSchemes();
    current = juce::jmax (0, indexOfScheme (defaultDarkName));
    schemes[(size_t) current]->applyTo (lookAndFeel);
}

ColorSchemeController::~ColorSchemeController() = default;

// Builds both schemes in one pass over the table. Dark takes the entries as they stand; light
// leaves out the moved ids where they occur and takes them in after 0x630, so its sequence runs
// 0x905, 0x500, ... 0x630, 0x800, 0x801, 0x802, 0x1401.
void ColorSchemeController::buildBuiltInSchemes()
{
    schemes.clear();
    auto dark = std::make_unique<CColorScheme> (defaultDarkName);
    auto light = std::make_unique<CColorScheme> (defaultLightName);

    for (const auto& entry : builtInColours)
    {
        dark->addColour (entry.id, juce::Colour (entry.dark));

        if (! isMovedInLight (entry.id))
            light->addColour (entry.id, juce::Colour (entry.light));

        // 0x630 is not a moved id, so it has just been added above and the three moved ones follow
        // it directly.
        if (entry.id == lightMovedAfterId)
            for (const auto& moved : builtInColours)
                if (isMovedInLight (moved.id))
                    light->addColour (moved.id, juce::Colour (moved.light));
    }

    // Dark has to be first: loadSchemes keeps the first two entries and falls back to the front
    // one.
    schemes.push_back (std::move (dark));
    schemes.push_back (std::move (light));
}

juce::File ColorSchemeController::getSkinsFolder()
{
    return vantor::getDataFolder().getChildFile (skinsFolderName);
}

// A colour the scheme already has is left alone. As no source is also a target, a filled colour
// never feeds another one and the order of the pairs does not affect the result: a file without
// 0x1720 gets its own 0x202 colour there.
void ColorSchemeController::fillMissingColours (CColorScheme& scheme)
{
    for (const auto& [target, source] : fallbackIds)
        if (! scheme.hasColour (target))
            scheme.addColour (target, scheme.getColour (source));
}

// Returns the scheme name selected through the legacy file, and an empty string in all other
// cases. When the folder cannot be created, the list stays as it was.
juce::String ColorSchemeController::loadSchemes()
{
    const auto folder = getSkinsFolder();
    if (! folder.createDirectory())
        return {};

    // This is a copy, not a reference: the scheme that owns the name may be destroyed by the erase
    // below.
    const auto currentName = getCurrentSchemeName();
    // From here until the lookup after the loop "current" may point past the end, so nothing in
    // between may ask for the current scheme.
    schemes.erase (schemes.begin() + 2, schemes.end());

    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*");
    // Sorting makes the order of the user schemes follow the file names instead of the order in
    // which the directory lists them.
    files.sort();

    juce::String legacyName;
    for (const auto& file : files)
    {
        if (! file.getFileExtension().equalsIgnoreCase (schemeExtension))
            continue;

        const auto document = vantor::OutsideXml::parse (file);
        auto scheme = document != nullptr ? CColorScheme::fromXml (*document) : nullptr;
        // Tested before the missing colours are filled in, so that the file's own content decides
        // whether it counts as a scheme.
        if (scheme == nullptr || scheme->getNumColours() == 0 || scheme->getNumColours() != scheme->getNumIds())
            continue;

        fillMissingColours (*scheme);

        // Handled before the built-in check, so a legacy file may name "Default Light" without
        // being renamed. Its scheme gives only the name and does not join the list.
        if (file.getFileNameWithoutExtension() == legacyFileStem)
        {
            legacyName = scheme->getName();
            continue;
        }

        // An older version saved edits of a built-in scheme under the built-in name, where
        // they could never be selected: they come back under a name of their own.
        if (isBuiltInScheme (scheme->getName()))
            scheme->setName (makeCustomName (scheme->getName()));

        // The scheme keeps the file it came from even if it was just renamed, so later edits go
        // back to that file.
        scheme->setFile (file);
        schemes.push_back (std::move (scheme));
    }

    // The files may have changed, so the same scheme can now sit at another index; it is found
    // again by name. If it is gone, index 0, "Default Dark", takes over.
    const auto index = indexOfScheme (currentName);
    if (index < 0)
    {
        current = 0;
        schemes.front()->applyTo (lookAndFeel);
    }
    else
    {
        current = index;
    }

    if (legacyName.isEmpty())
        return {};
    const bool selected = selectScheme (legacyName);
    // Deleted whether or not the name was found, so that an old choice does not override the
    // user's on the next load.
    folder.getChildFile (legacyFileStem + schemeExtension).deleteFile();
    return selected ? legacyName : juce::String();
}

// Compares names exactly, letter case included, and returns the first match or -1.
int ColorSchemeController::indexOfScheme (const juce::String& name) const
{
    for (size_t i = 0; i < schemes.size(); ++i)
        if (schemes[i]->getName() == name)
            return (int) i;
    return -1;
}

void ColorSchemeController::tellListener (const juce::String& name)
{
    if (listener != nullptr)
        listener->colorSchemeChanged (name);
}

bool ColorSchemeController::selectScheme (const juce::String& name)
{
    const auto index = indexOfScheme (name);
    if (index < 0)
        return false;

    // "current" changes before the listener is told, so a handler that asks for the current scheme
    // gets the new one.
    current = index;
    schemes[(size_t) current]->applyTo (lookAndFeel);
    tellListener (name);
    return true;
}

const juce::String& ColorSchemeController::getCurrentSchemeName() const
{
    return schemes[(size_t) current]->getName();
}

int ColorSchemeController::getNumSchemes() const
{
    return (int) schemes.size();
}

juce::String ColorSchemeController::getSchemeName (int index) const
{
    if (! juce::isPositiveAndBelow (index, getNumSchemes()))
        return {};
    return schemes[(size_t) index]->getName();
}

juce::StringArray ColorSchemeController::getSchemeNames() const
{
    juce::StringArray names;
    for (const auto& scheme : schemes)
        names.add (scheme->getName());
    return names;
}

bool ColorSchemeController::isBuiltInScheme (const juce::String& name) const
{
    return name == defaultDarkName || name == defaultLightName;
}

void ColorSchemeController::deleteScheme (const juce::String& name)
{
    const auto index = indexOfScheme (name);
    if (index < 0 || isBuiltInScheme (name))
        return;

    // Deleting the current scheme first switches to "Default Dark" at index 0, which the erase
    // cannot shift. Otherwise an entry below the current one moves it down by one: with current 4,
    // deleting 2 leaves the same scheme at 3.
    if (index == current)
        selectScheme (defaultDarkName);
    else if (index < current)
        --current;

    // Taken before the erase, which destroys the scheme that holds it.
    const auto file = schemes[(size_t) index]->getFile();
    schemes.erase (schemes.begin() + index);

    if (file != juce::File())
        file.deleteFile();
}

juce::Colour ColorSchemeController::getColour (int id) const
{
    return schemes[(size_t) current]->getColour (id);
}

void ColorSchemeController::setColour (int id, juce::Colour colour)
{
    // Only the first edit of a built-in scheme makes a copy: the copy is then current under a name
    // that is not built in, and the next edit changes it in place.
    if (isBuiltInScheme (getCurrentSchemeName()))
    {
        // The built-in scheme stays as it is; the change goes to a copy of it.
        auto copy = std::make_unique<CColorScheme> (*schemes[(size_t) current]);
        copy->setName (makeCustomName (copy->getName()));
        copy->setFile ({});
        schemes.push_back (std::move (copy));
        current = getNumSchemes() - 1;
    }

    // Bound after the push_back, so it refers to the copy if one was made.
    auto& scheme = *schemes[(size_t) current];
    scheme.setColour (id, colour);

    auto file = scheme.getFile();
    // The scheme is passed as owner because it is already in the list; without that, its own name
    // would count as taken.
    if (file == juce::File())
        file = fileForName (scheme.getName(), &scheme);
    // The file is remembered only after a successful write, so a scheme still without one tries
    // again at the next change. The colour takes effect in either case.
    if (file != juce::File() && saveSchemeFile (scheme, file))
        scheme.setFile (file);

    // One colour is enough, even for a new copy: the others equal those of the scheme it was
    // copied from.
    lookAndFeel.setColour (id, colour);
    tellListener (scheme.getName());
}

bool ColorSchemeController::saveCurrentSchemeAs (const juce::String& newName)
{
    if (newName.isEmpty())
        return false;

    // With no owner, a name in the list or a file on disk is refused, so saving under a new name
    // does not overwrite another scheme.
    const auto file = fileForName (newName, nullptr);
    if (file == juce::File())
        return false;

    auto copy = std::make_unique<CColorScheme> (*schemes[(size_t) current]);
    copy->setName (newName);
    copy->setFile ({});
    // Written before the list is touched, so a failed write leaves the schemes and the selection
    // unchanged.
    if (! saveSchemeFile (*copy, file))
        return false;

    copy->setFile (file);
    schemes.push_back (std::move (copy));
    current = getNumSchemes() - 1;
    tellListener (newName);
    return true;
}

bool ColorSchemeController::renameScheme (const juce::String& oldName, const juce::String& newName)
{
    const auto index = indexOfScheme (oldName);
    if (index < 0 || isBuiltInScheme (oldName))
        return false;

    auto& scheme = *schemes[(size_t) index];
    // The scheme itself is the owner, so its present name and file do not count as taken.
    const auto file = fileForName (newName, &scheme);
    if (file == juce::File())
        return false;

    // Set before the write, because the XML is made from the scheme itself.
    scheme.setName (newName);
    if (! saveSchemeFile (scheme, file))
    {
        scheme.setName (oldName);
        return false;
    }

    // The old file goes only once the new one is written. If both are the same file, it must stay,
    // since it holds what was just saved.
    const auto oldFile = scheme.getFile();
    if (oldFile != juce::File() && oldFile != file)
        oldFile.deleteFile();
    scheme.setFile (file);

    if (index == current)
        tellListener (newName);
    return true;
}

void ColorSchemeController::selectNextScheme()
{
    // Wraps round: with three schemes, index 2 is followed by 0.
    const auto next = current + 1 < getNumSchemes() ? current + 1 : 0;
    selectScheme (getSchemeName (next));
}

bool ColorSchemeController::saveSchemeFile (const CColorScheme& scheme, const juce::File& file)
{
    // Succeeds for an existing folder too, and brings back one that was removed since loading.
    if (! getSkinsFolder().createDirectory())
        return false;
    return vantor::SafeFiles::writeTextAtomically (file, scheme.createXml()->toString());
}

juce::File ColorSchemeController::fileForName (const juce::String& name, const CColorScheme* owner) const
{
    if (! vantor::SafeFiles::isPlainFileName (name) || isBuiltInScheme (name)
        || name.equalsIgnoreCase (legacyFileStem))
        return {};

    // Only the owner may already bear this name; with a null owner any match refuses it.
    const auto other = indexOfScheme (name);
    if (other >= 0 && schemes[(size_t) other].get() != owner)
        return {};

    const auto file = vantor::SafeFiles::resolveChildFile (getSkinsFolder(), name + schemeExtension);
    // The disk is asked as well as the list, since a file there may belong to no loaded scheme. An
    // existing file passes only if it is the owner's own.
    if (file == juce::File() || (file.exists() && (owner == nullptr || file != owner->getFile())))
        return {};
    return file;
}

juce::String ColorSchemeController::makeCustomName (const juce::String& base) const
{
    for (int number = 1; number <= maxCustomNumber; ++number)
    {
        const auto name = base + customSuffix + (number > 1 ? " " + juce::String (number) : juce::String());
        // While loadSchemes runs, the disk test also rules out names of files that it has not
        // reached yet.
        if (indexOfScheme (name) < 0 && fileForName (name, nullptr) != juce::File())
            return name;
    }
    // Reached when no number was accepted; a random id then gives a name without a further test.
    return base + customSuffix + " " + juce::Uuid().toString();
}
