// Colour schemes: the built-in tables, scheme files in "Skins", selection, editing, and the
// rules that keep writes inside the scheme's own file.

#include "app/ColorSchemeController.h"

#include "TestSupport.h"

namespace
{
// Runs the scheme controller against a fresh home folder and checks its list of schemes, the files
// in the skins folder and the colours that reach the look-and-feel. Built-in schemes exist from
// construction; loadSchemes adds those read from files, and selecting one copies its colours to
// the look-and-feel and tells the listener its name. Edits, renames and deletions act on disk at
// once, on the file the scheme belongs to. The listener keeps the names in order of arrival, so a
// test can check both how many notifications came and for which scheme.
struct RecordingListener : IColorSchemeController::Listener
{
    void colorSchemeChanged (const juce::String& name) override { names.add (name); }
    juce::StringArray names;
};

// Builds a small scheme file. Ids are written in decimal and colours in hex, so { 0x500,
// 0xFF112233 } becomes <color id="1280">ff112233</color>. An empty name leaves the attribute out
// altogether, and rootTag allows a root the loader must refuse. The name is inserted unescaped, so
// it must not contain quotes or markup.
juce::String schemeFile (const juce::String& name, std::initializer_list<std::pair<int, juce::uint32>> colours,
                         const juce::String& rootTag = "scheme")
{
    juce::String xml = "<" + rootTag + (name.isEmpty() ? juce::String() : " name=\"" + name + "\"") + "><colors>";
    for (const auto& [id, argb] : colours)
        xml << "<color id=\"" << id << "\">" << juce::String::toHexString ((int) argb) << "</color>";
    return xml + "</colors></" + rootTag + ">";
}

/** Every file below a folder with its content, to show that nothing else was written. */
juce::StringPairArray snapshotTree (const juce::File& root)
{
    // Keyed by the path relative to root, so two snapshots of the same folder can be compared
    // directly.
    juce::StringPairArray files;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        files.set (entry.getFile().getRelativePathFrom (root), entry.getFile().loadFileAsString());
    return files;
}

class ColorSchemeTest : public ::testing::Test
{
protected:
    // Declared first, so the fresh home is in place before anything else here is built and goes
    // away last. The controllers are locals of the tests and are therefore destroyed before the
    // look-and-feel and listener they were given.
    vantor::test::ScopedFreshHome home;
    juce::LookAndFeel_V2 lookAndFeel;
    RecordingListener listener;

    juce::File skins() const { return ColorSchemeController::getSkinsFolder(); }

    void writeSkin (const juce::String& fileName, const juce::String& text)
    {
        skins().createDirectory();
        // A failed assertion leaves only this helper; the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE (skins().getChildFile (fileName).replaceWithText (text));
    }

    std::unique_ptr<ColorSchemeController> makeLoadedController()
    {
        // The listener is set before loading because loading may itself select a scheme, and that
        // notification must be recorded. The constructor's own choice of "Default Dark" comes too
        // early to be seen.
        auto controller = std::make_unique<ColorSchemeController> (lookAndFeel);
        controller->setListener (&listener);
        controller->loadSchemes();
        return controller;
    }
};

TEST_F (ColorSchemeTest, BuiltInSchemesHoldEveryIdWithItsDefaults)
{
    // loadSchemes is not called, so whatever is found here comes from construction alone.
    ColorSchemeController controller (lookAndFeel);
    EXPECT_EQ (controller.getSchemeNames(), juce::StringArray ({ "Default Dark", "Default Light" }));
    EXPECT_EQ (controller.getCurrentSchemeName(), "Default Dark");
    EXPECT_TRUE (controller.isBuiltInScheme ("Default Light"));
    // Scheme names are compared with letter case.
    EXPECT_FALSE (controller.isBuiltInScheme ("default light"));

    // Construction applies "Default Dark" to the look-and-feel.
    const std::tuple<int, juce::uint32, juce::uint32> samples[] {
        { juce::ResizableWindow::backgroundColourId, 0xFF1A1A1E, 0xFFE3E5EA },
        { 0x1302, 0xFF505050, 0xFFDADDE9 },
        { 0x200, 0xBF393A3C, 0xBFCACED5 },
        { 0x622, 0xFF0A0A0A, 0xFFF5F5FF },
        { juce::ScrollBar::backgroundColourId, 0x00FFFFFF, 0x00000000 },
        { juce::TabbedButtonBar::tabTextColourId, 0xFFC3C8C8, 0xFF324141 },
        { 0x2008, 0xFFFFFF00, 0xFFFFA500 },
    };
    // The full ARGB value is compared, so even a transparent colour such as 0x00FFFFFF must keep
    // its colour part.
    for (const auto& [id, dark, light] : samples)
    {
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), dark) << std::hex << id;
        EXPECT_EQ (controller.getColour (id).getARGB(), dark) << std::hex << id;
    }

    ASSERT_TRUE (controller.selectScheme ("Default Light"));
    for (const auto& [id, dark, light] : samples)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), light) << std::hex << id;
    // An id that no scheme knows gives opaque black instead of an error.
    EXPECT_EQ (controller.getColour (0x12345).getARGB(), 0xFF000000u);
}

TEST_F (ColorSchemeTest, SavedSchemeFilesRoundTripByteForByte)
{
    const auto fixture = vantor::test::testDataFile (VANTOR_TEST_DATA_DIR, "Ocean.xml");
    // Read as raw bytes so that line endings and encoding count in the comparison as well.
    juce::MemoryBlock original;
    ASSERT_TRUE (fixture.loadFileAsData (original));
    skins().createDirectory();
    // The test works on a copy, since renaming removes the old file.
    ASSERT_TRUE (fixture.copyFileTo (skins().getChildFile ("Ocean.xml")));

    auto controller = makeLoadedController();
    ASSERT_TRUE (controller->selectScheme ("Ocean"));
    EXPECT_EQ (controller->getColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xFF102030u);

    // Rename away and back: the file is written anew under each name.
    ASSERT_TRUE (controller->renameScheme ("Ocean", "Sea"));
    // The file follows the scheme's name, and no file may stay behind under the old one, or the
    // scheme would load twice.
    EXPECT_FALSE (skins().getChildFile ("Ocean.xml").exists());
    ASSERT_TRUE (controller->renameScheme ("Sea", "Ocean"));
    EXPECT_FALSE (skins().getChildFile ("Sea.xml").exists());

    // Reads the file anew at each call; if it were gone, the empty block would not equal the
    // fixture.
    const auto readBack = [this]
    {
        juce::MemoryBlock bytes;
        skins().getChildFile ("Ocean.xml").loadFileAsData (bytes);
        return bytes;
    };
    EXPECT_EQ (readBack(), original);

    // A colour set to its own value rewrites the same bytes.
    controller->setColour (0x100, juce::Colour (0xFF00A0C0));
    // No save call is needed: setColour writes the file itself.
    EXPECT_EQ (readBack(), original);

    // "Default Light" saved under that name gives the fixture's layout with its own colours.
    ASSERT_TRUE (controller->selectScheme ("Default Light"));
    ASSERT_TRUE (controller->saveCurrentSchemeAs ("Light Copy"));
    const auto copy = skins().getChildFile ("Light Copy.xml").loadFileAsString();
    // Four replacements turn the fixture into the expected copy, so the layout, the ids and their
    // order must match, and any colour not replaced must already be that of "Default Light". The
    // angle brackets restrict a replacement to a whole value; ffe3e5ea, for example, is the light
    // window background sampled in the first test.
    const auto expected = juce::String::createStringFromData (original.getData(), (int) original.getSize())
                              .replace ("name=\"Ocean\"", "name=\"Light Copy\"")
                              .replace (">ff102030<", ">ffe3e5ea<")
                              .replace (">ff00a0c0<", ">ff90a0b3<")
                              .replace (">ff00ff00<", ">ffffa500<");
    EXPECT_EQ (copy, expected);
}

TEST_F (ColorSchemeTest, LegacyDefaultFileSelectsItsSchemeAndGoes)
{
    // Here only the name in "default.xml" matters: it says which scheme to select, and its colour
    // for 0x500 is ignored.
    writeSkin ("default.xml", schemeFile ("Default Light", { { 0x500, 0xFF112233 } }));
    writeSkin ("Mine.xml", schemeFile ("Mine", { { 0x500, 0xFF445566 } }));

    auto controller = makeLoadedController();
    EXPECT_EQ (controller->getCurrentSchemeName(), "Default Light");
    // Exactly one notification, for the selection made while loading.
    EXPECT_EQ (listener.names, juce::StringArray ({ "Default Light" }));
    EXPECT_EQ (controller->getSchemeNames(), juce::StringArray ({ "Default Dark", "Default Light", "Mine" }));
    // Once its choice is taken over the file is removed, so a later load cannot force the same
    // selection again.
    EXPECT_FALSE (skins().getChildFile ("default.xml").exists());
    EXPECT_EQ (lookAndFeel.findColour (0x500).getARGB(), 0xFFBBC8DAu);   // the built-in, not the file's
}

TEST_F (ColorSchemeTest, FilesAreCheckedAndMissingIdsFilledFromOlderOnes)
{
    // Each file down to ".Hidden.xml" fails for one reason of its own: a capital in the root tag,
    // no name, unfinished XML, no colours, no usable colour, another extension, a hidden file.
    // "Caps.XML" is accepted, so the extension's letter case does not matter.
    writeSkin ("Upper.xml", schemeFile ("Upper", { { 0x500, 1 } }, "Scheme"));
    writeSkin ("Nameless.xml", schemeFile ({}, { { 0x500, 1 } }));
    writeSkin ("Broken.xml", "<scheme name=\"Broken\"><colors>");
    writeSkin ("Empty.xml", schemeFile ("Empty", {}));
    // Id 0 and a colour without text are both skipped, which leaves this scheme as empty as the
    // one before it.
    writeSkin ("Zero.xml", "<scheme name=\"Zero\"><colors><color id=\"0\">ff0000ff</color><color id=\"5\"></color></colors></scheme>");
    writeSkin ("notes.txt", schemeFile ("Text", { { 0x500, 1 } }));
    writeSkin (".Hidden.xml", schemeFile ("Hidden", { { 0x500, 1 } }));
    writeSkin ("Caps.XML", schemeFile ("Caps", { { 0x500, 0xFF0000FF } }));
    // The ids are decimal: 1280 is 0x500 and 1536 is 0x600. Later ids such as 0x620 are left out
    // on purpose, to be filled in from these.
    writeSkin ("Old.xml", "<scheme name=\"Old\"><colors><color id=\"1280\">ff010203</color><color id=\"0\">ff0000ff</color>"
                          "<color id=\"1280\">ff040506</color><color id=\"1536\">ff0a0b0c</color></colors></scheme>");

    auto controller = makeLoadedController();
    EXPECT_EQ (controller->getSchemeNames(), juce::StringArray ({ "Default Dark", "Default Light", "Caps", "Old" }));

    ASSERT_TRUE (controller->selectScheme ("Old"));
    EXPECT_EQ (controller->getColour (0x500).getARGB(), 0xFF040506u);   // a repeated id keeps its last colour
    EXPECT_EQ (controller->getColour (0x620).getARGB(), 0xFF040506u);   // from 0x500
    EXPECT_EQ (controller->getColour (0x630).getARGB(), 0xFF040506u);
    EXPECT_EQ (controller->getColour (0x2000).getARGB(), 0xFF0A0B0Cu);  // from 0x600
    EXPECT_EQ (controller->getColour (0x621).getARGB(), 0xFF000000u);   // 0x501 missing too: black
    // The file does give id 0 a colour, ff0000ff, but that entry was dropped on loading, so the
    // answer is the black of an unknown id.
    EXPECT_EQ (controller->getColour (0).getARGB(), 0xFF000000u);

    // Ids the scheme lacks keep the previous scheme's colour on the look-and-feel.
    EXPECT_EQ (lookAndFeel.findColour (0x1302).getARGB(), 0xFF505050u);
}

TEST_F (ColorSchemeTest, NamesThatAreNoPlainFileInSkinsAreRefused)
{
    auto controller = makeLoadedController();
    // Saving also makes "Mine" current and gives the rename attempts below an existing scheme to
    // work on.
    ASSERT_TRUE (controller->saveCurrentSchemeAs ("Mine"));
    // The folder must exist, or a write through "../Config/VantorConfig" could fail for lack of a
    // folder and hide that the name had been accepted. It is made before the snapshot, which
    // serves as the reference.
    juce::File ("~/Documents/Vantor v8/Config").createDirectory();
    const auto before = snapshotTree (home.getHome());

    // No empty name, path separator of either kind, dot name or control character, and no built-in
    // name. "default" is refused in any letter case because its file would be "default.xml", which
    // loading treats as a selection and deletes.
    for (const auto* name : { "", "../Config/VantorConfig", "../../escape", "a/b", "..", ".", "a\\b", "tab\there",
                              "Default Dark", "Default Light", "default", "DEFAULT" })
    {
        // Saving and renaming must apply the same rules, so each name goes through both.
        EXPECT_FALSE (controller->saveCurrentSchemeAs (name)) << name;
        EXPECT_FALSE (controller->renameScheme ("Mine", name)) << name;
    }
    // Another scheme's name or file, letter case ignored for the file.
    EXPECT_FALSE (controller->saveCurrentSchemeAs ("Mine"));
    // "MINE" is a different scheme name, but its file would be the same one as "Mine.xml" where
    // the file system ignores letter case.
    EXPECT_FALSE (controller->saveCurrentSchemeAs ("MINE"));
    // The paths are compared, so a file added, removed or renamed anywhere below the home folder
    // would show.
    EXPECT_EQ (snapshotTree (home.getHome()).getAllKeys(), before.getAllKeys());
    EXPECT_EQ (controller->getSchemeNames(), juce::StringArray ({ "Default Dark", "Default Light", "Mine" }));
    EXPECT_EQ (controller->getCurrentSchemeName(), "Mine");
}

TEST_F (ColorSchemeTest, ACraftedNameNeverRedirectsWritesOrDeletes)
{
    // This is just where the name used below would lead if it were appended to the skins folder as
    // a path.
    const auto config = home.getHome().getChildFile ("Documents/Vantor v8/Config/VantorConfig.xml");
    config.create();
    config.replaceWithText ("<Root/>");
    writeSkin ("evil.xml", schemeFile ("../Config/VantorConfig", { { 0x500, 0xFF010101 } }));

    auto controller = makeLoadedController();
    // A loaded file may carry a name that saving would refuse; the name then serves only as a
    // label for selecting the scheme.
    ASSERT_TRUE (controller->selectScheme ("../Config/VantorConfig"));
    controller->setColour (0x500, juce::Colour (0xFF020202));
    EXPECT_EQ (config.loadFileAsString(), "<Root/>");
    // The edit goes to the file the scheme was loaded from, not to one derived from its name.
    EXPECT_TRUE (skins().getChildFile ("evil.xml").loadFileAsString().contains (">ff020202<"));

    controller->deleteScheme ("../Config/VantorConfig");
    EXPECT_TRUE (config.existsAsFile());
    EXPECT_EQ (config.loadFileAsString(), "<Root/>");
    // Deletion follows the same rule: the loaded file goes and the configuration stays. As the
    // scheme was current, "Default Dark" takes over.
    EXPECT_FALSE (skins().getChildFile ("evil.xml").exists());
    EXPECT_EQ (controller->getCurrentSchemeName(), "Default Dark");
}

TEST_F (ColorSchemeTest, EditsOfABuiltInSchemeGoToANewSchemeThatLoadsAgain)
{
    {
        // The inner block ends this controller's life, so the second one can know the new schemes
        // only from their files.
        auto controller = makeLoadedController();
        // A built-in scheme is not changed itself: the edit makes a copy with " Custom" added to
        // the name, saves and selects it, and the listener gets one call with the new name.
        controller->setColour (0x100, juce::Colours::red);
        EXPECT_EQ (controller->getCurrentSchemeName(), "Default Dark Custom");
        EXPECT_EQ (listener.names, juce::StringArray ({ "Default Dark Custom" }));
        EXPECT_EQ (lookAndFeel.findColour (0x100), juce::Colours::red);
        EXPECT_TRUE (skins().getChildFile ("Default Dark Custom.xml").existsAsFile());
        EXPECT_FALSE (skins().getChildFile ("Default Dark.xml").exists());

        controller->selectScheme ("Default Dark");
        // The built-in colour is untouched by the edit above.
        EXPECT_EQ (controller->getColour (0x100).getARGB(), 0xFF5A6470u);
        controller->setColour (0x200, juce::Colours::blue);
        // "Default Dark Custom" is taken, so the next copy gets a number.
        EXPECT_EQ (controller->getCurrentSchemeName(), "Default Dark Custom 2");
    }

    auto reloaded = makeLoadedController();
    auto names = reloaded->getSchemeNames();
    // Sorted so that the check does not depend on the order in which the files were loaded.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Default Dark", "Default Dark Custom", "Default Dark Custom 2", "Default Light" }));
    ASSERT_TRUE (reloaded->selectScheme ("Default Dark Custom"));
    EXPECT_EQ (reloaded->getColour (0x100), juce::Colours::red);
}

TEST_F (ColorSchemeTest, AFileHoldingABuiltInNameLoadsUnderItsOwnName)
{
    // What an older version wrote when a built-in scheme was edited.
    writeSkin ("Default Light.xml", schemeFile ("Default Light", { { 0x500, 0xFF123456 } }));

    auto controller = makeLoadedController();
    // The built-in scheme keeps its name and the file's scheme is listed beside it with " Custom"
    // added. This differs from "default.xml", whose name only selects.
    EXPECT_EQ (controller->getSchemeNames(), juce::StringArray ({ "Default Dark", "Default Light", "Default Light Custom" }));
    ASSERT_TRUE (controller->selectScheme ("Default Light Custom"));
    EXPECT_EQ (controller->getColour (0x500).getARGB(), 0xFF123456u);

    controller->setColour (0x500, juce::Colour (0xFF654321));
    // The edit rewrites the same file with the new name inside, so file name and scheme name
    // differ from then on. A second file would make the scheme load twice.
    EXPECT_TRUE (skins().getChildFile ("Default Light.xml").loadFileAsString().contains ("name=\"Default Light Custom\""));
    EXPECT_FALSE (skins().getChildFile ("Default Light Custom.xml").exists());
}

TEST_F (ColorSchemeTest, DeleteRenameAndCycleKeepTheRightSchemeCurrent)
{
    writeSkin ("A.xml", schemeFile ("A", { { 0x500, 0xFF0000AA } }));
    writeSkin ("B.xml", schemeFile ("B", { { 0x500, 0xFF0000BB } }));
    auto controller = makeLoadedController();

    ASSERT_TRUE (controller->selectScheme ("B"));
    controller->deleteScheme ("A");                       // before the current one
    // "A" stands before "B", so removing it moves "B" up one place in the list; the current scheme
    // must follow the scheme, not the position.
    EXPECT_EQ (controller->getCurrentSchemeName(), "B");
    EXPECT_FALSE (skins().getChildFile ("A.xml").exists());

    controller->selectNextScheme();                       // B is last: wraps
    EXPECT_EQ (controller->getCurrentSchemeName(), "Default Dark");

    // These three calls must change nothing: built-in schemes can be neither renamed nor deleted,
    // and an unknown name is ignored.
    controller->renameScheme ("Default Light", "Other");
    controller->deleteScheme ("Default Dark");
    controller->deleteScheme ("Nobody");
    EXPECT_EQ (controller->getSchemeNames(), juce::StringArray ({ "Default Dark", "Default Light", "B" }));
    // Selection minds letter case too: only "B" exists.
    EXPECT_FALSE (controller->selectScheme ("b"));

    ASSERT_TRUE (controller->selectScheme ("B"));
    ASSERT_TRUE (controller->renameScheme ("B", "B"));     // its own file is rewritten, not lost
    EXPECT_TRUE (skins().getChildFile ("B.xml").existsAsFile());
    // Cleared so that the next check sees the rename alone.
    listener.names.clear();
    ASSERT_TRUE (controller->renameScheme ("B", "Blue"));
    // Renaming the current scheme keeps it selected and announces it under its new name.
    EXPECT_EQ (listener.names, juce::StringArray ({ "Blue" }));
    EXPECT_TRUE (skins().getChildFile ("Blue.xml").existsAsFile());
    EXPECT_FALSE (skins().getChildFile ("B.xml").exists());

    controller->deleteScheme ("Blue");                    // the current one
    EXPECT_EQ (controller->getCurrentSchemeName(), "Default Dark");
    // Deleting the current scheme falls back to "Default Dark" and announces that one, not the
    // deleted name.
    EXPECT_EQ (listener.names, juce::StringArray ({ "Blue", "Default Dark" }));
    // The fallback also reaches the look-and-feel, which still held the 0xFF0000BB of the deleted
    // scheme.
    EXPECT_EQ (lookAndFeel.findColour (0x500).getARGB(), 0xFF35414Du);

    // Loading again replaces the user schemes rather than adding them twice.
    ASSERT_TRUE (controller->saveCurrentSchemeAs ("Again"));
    controller->loadSchemes();
    EXPECT_EQ (controller->getSchemeNames(), juce::StringArray ({ "Default Dark", "Default Light", "Again" }));
    // The selection survives the reload although the user schemes were read anew.
    EXPECT_EQ (controller->getCurrentSchemeName(), "Again");
}
}
