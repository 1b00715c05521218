/*
 * Exercises the configuration store against real files in a home folder made for each test. A
 * store is opened on the fixture's documents folder, sections and keys are set through paths, and
 * the outcome is read back from memory or parsed again from disk. Two files matter throughout: the
 * working file, and a small pointer file that can name a stored configuration to bring in at the
 * next start. Some tests plant files before the first store opens, or open a second store on what
 * the first left behind, so the order of these steps is part of what is checked.
 */
#include "app/ConfigStore.h"

#include "TestSupport.h"

#include <cstdlib>
#include <ctime>

namespace
{
// 2026-12-16 19:48:43 UTC
constexpr std::time_t fixedTime = 1797450523;

class ConfigStoreTest : public ::testing::Test
{
protected:
    // Created and Modified are compared as clock text, so the zone must be the same on every
    // machine. tzset makes the C library take up the new TZ value; the setting holds for the whole
    // process.
    void SetUp() override
    {
        ::setenv ("TZ", "UTC", 1);
        ::tzset();
    }

    // Opening the store already does the file work: tests read the working and pointer files
    // straight after this call, without saving. A second call in the same test uses the same
    // folder and so stands for a restart of the program.
    std::unique_ptr<ConfigStore> makeStore()
    {
        return std::make_unique<ConfigStore> (documents(), [] { return fixedTime; });
    }

    // Only names the path and creates nothing, which lets a test put a plain file in its place
    // before a store starts.
    juce::File documents() const { return home.getHome().getChildFile ("Documents"); }
    juce::File configFolder() const { return documents().getChildFile ("Vantor v8/Config"); }

    // Drops the found flag and lets the default text stand for it: a missing key reads as
    // "<default>", which no test stores, so it can't be confused with an empty value.
    juce::String readKeyText (ConfigStore& store, const ConfigStore::Path& path, const juce::String& key)
    {
        juce::String out;
        store.getValue (path, key, out, "<default>");
        return out;
    }

    // Outlives the stores that the test bodies hold as locals, so work done on a store's release
    // still finds its folder.
    vantor::test::ScopedFreshHome home;
};

// The file carries both time stamps, so it can match the golden copy only because the clock and
// the zone are fixed. A deliberate change to the layout or to the default content needs a new
// golden file.
TEST_F (ConfigStoreTest, FreshConfigurationHasTheDocumentLayoutByteForByte)
{
    auto store = makeStore();

    juce::MemoryBlock written, golden;
    // Both loads have to succeed first, since two empty blocks would compare equal.
    ASSERT_TRUE (store->getWorkingFile().loadFileAsData (written));
    ASSERT_TRUE (vantor::test::testDataFile (VANTOR_TEST_DATA_DIR, "fresh-config.xml").loadFileAsData (golden));
    EXPECT_EQ (written.toString(), golden.toString());

    const auto pointer = juce::parseXML (store->getPointerFile());
    ASSERT_NE (pointer, nullptr);
    EXPECT_EQ (pointer->getTagName(), "A");
    EXPECT_EQ (pointer->getChildElementAllSubText ("a", {}), "VantorConfig.xml");
}

TEST_F (ConfigStoreTest, SaveStampsModifiedAndLeavesNoTemporaryFiles)
{
    std::time_t now = fixedTime;
    // The clock is read through a reference, so moving now on by 3600 seconds moves the store's
    // time too: created at 19:48:43, saved at 20:48:43. Created has to keep the first time. The
    // variable is declared before the store because the store may call the clock as long as it
    // lives.
    ConfigStore store (documents(), [&now] { return now; });
    now += 3600;
    ASSERT_TRUE (store.save());

    const auto reread = juce::parseXML (store.getWorkingFile());
    ASSERT_NE (reread, nullptr);
    auto* info = reread->getChildByName ("Vantor-Config")->getChildByName ("Info");
    EXPECT_EQ (info->getChildElementAllSubText ("Created", {}), "Wed Dec 16 19:48:43 2026");
    EXPECT_EQ (info->getChildElementAllSubText ("Modified", {}), "Wed Dec 16 20:48:43 2026");

    EXPECT_EQ (configFolder().getNumberOfChildFiles (juce::File::findFiles), 2);  // working + pointer
}

TEST_F (ConfigStoreTest, FloatsUseADotWhateverTheLocale)
{
    // Declared before the store, so the store is opened, used and released while the comma locale
    // is in force.
    vantor::test::ScopedDecimalCommaLocale comma;
    if (! comma.isActive())
        GTEST_SKIP() << "no decimal-comma locale on this machine";

    auto store = makeStore();
    // Floats are stored as text with two decimals, so 0.126 becomes "0.13" and reading it back
    // gives 0.13; the third decimal is lost for good.
    ASSERT_TRUE (store->setFloat ({ "Global" }, "A", 0.126f));
    ASSERT_TRUE (store->setFloat ({ "Global" }, "B", 1500.0f));
    EXPECT_EQ (readKeyText (*store, { "Global" }, "A"), "0.13");
    EXPECT_EQ (readKeyText (*store, { "Global" }, "B"), "1500.00");

    float value = 0.0f;
    EXPECT_TRUE (store->getFloat ({ "Global" }, "A", value, 7.0f));
    EXPECT_FLOAT_EQ (value, 0.13f);

    double missing = 0.0;
    EXPECT_FALSE (store->getDouble ({ "Global" }, "Missing", missing, 2.5));
    EXPECT_DOUBLE_EQ (missing, 2.5);

    // Guards the test itself. Only under a comma locale does strtod read "1,5" as 1.5; otherwise
    // it stops at the comma and gives 1, and the checks above would have proved nothing.
    EXPECT_EQ (juce::String (std::strtod ("1,5", nullptr)), "1.5") << "the comma locale is really active";
}

// The returned flag tells whether the key exists, not whether its text is a number. "abc" is found
// and reads as 0, while the default of 42 is used only for the missing key.
TEST_F (ConfigStoreTest, TypedGettersConvertWhateverTextIsPresent)
{
    auto store = makeStore();
    store->setValue ({ "Global" }, "Mixed", "12abc");
    store->setValue ({ "Global" }, "Letters", "abc");
    store->setValue ({ "Global" }, "Two", "2");
    store->setValue ({ "Global" }, "Negative", "  -7 ");

    struct Case { const char* key; bool found; int value; };
    const Case cases[] = {
        { "Mixed", true, 12 }, { "Letters", true, 0 }, { "Two", true, 2 }, { "Negative", true, -7 }, { "Missing", false, 42 },
    };
    for (const auto& c : cases)
    {
        // Starts at a value that no case expects, so a getter that leaves its output untouched
        // fails.
        int value = -1;
        EXPECT_EQ (store->getInt ({ "Global" }, c.key, value, 42), c.found) << c.key;
        EXPECT_EQ (value, c.value) << c.key;
    }

    bool flag = false;
    // A bool goes by the leading number: "2" is true as it isn't zero, and "abc" counts as 0,
    // hence false even though the default passed is true.
    EXPECT_TRUE (store->getBool ({ "Global" }, "Two", flag, false));
    EXPECT_TRUE (flag);
    EXPECT_TRUE (store->getBool ({ "Global" }, "Letters", flag, true));
    EXPECT_FALSE (flag);

    // The default goes through text with six significant digits.
    double rounded = 0.0;
    store->getDouble ({ "Global" }, "Missing", rounded, 1.23456789);
    EXPECT_DOUBLE_EQ (rounded, 1.23457);
}

// A path is a search, not an exact address. A caller that gets a section back can't conclude that
// it sits directly under the names given, so section names should stay distinct across the tree.
TEST_F (ConfigStoreTest, LookUpsAreLenient)
{
    auto store = makeStore();

    // A section nested anywhere is still found.
    ASSERT_TRUE (store->createPath ({ "Outer", "DelaySettings" }));
    ASSERT_TRUE (store->setValue ({ "Outer", "DelaySettings" }, "FFTSize", "4096"));
    // DelaySettings lies under Outer, yet is reached by its own name alone.
    EXPECT_EQ (readKeyText (*store, { "DelaySettings" }, "FFTSize"), "4096");

    // A later name is found anywhere although an earlier one is missing.
    ASSERT_TRUE (store->setValue ({ "Somewhere", "Inner" }, "Key", "x"));
    EXPECT_EQ (readKeyText (*store, { "Missing", "Inner" }, "Key"), "x");

    // An empty path addresses the configuration element itself.
    EXPECT_FALSE (store->createPath ({}));
    // There is no name to create for an empty path, so createPath fails, but setValue still works
    // and puts the key directly under the configuration element.
    EXPECT_TRUE (store->setValue ({}, "TopLevel", "1"));
    EXPECT_NE (store->findPath ({})->getChildByName ("TopLevel"), nullptr);

    // Keys are not searched leniently.
    EXPECT_EQ (readKeyText (*store, { "Outer" }, "FFTSize"), "<default>");
}

// The old element is removed and a new one appended. Overwriting in place would list "A,B", and
// appending without removal "A,B,A"; code that depends on key order has to allow for the move.
TEST_F (ConfigStoreTest, SettingAKeyAgainMovesItToTheEndOnce)
{
    auto store = makeStore();
    store->setValue ({ "Global" }, "A", "1");
    store->setValue ({ "Global" }, "B", "2");
    store->setValue ({ "Global" }, "A", "3");

    juce::StringArray names;
    ASSERT_TRUE (store->getChildNames ({ "Global" }, names));
    EXPECT_EQ (names.joinIntoString (","), "B,A");
    EXPECT_EQ (readKeyText (*store, { "Global" }, "A"), "3");
}

// All names of a path are checked before the first element is made. In { "Good", "1abc" } the
// first name is valid, but it must not be left behind when the second is refused.
TEST_F (ConfigStoreTest, InvalidPathNamesCreateNothing)
{
    auto store = makeStore();
    for (const char* bad : { "", "1abc", "has space", "  " })
    {
        EXPECT_FALSE (store->createPath ({ "Good", bad })) << bad;
        EXPECT_EQ (store->findElement ("Good"), nullptr) << bad;
    }
    // Spaces around a name are trimmed, whereas a space inside it is refused. A name of spaces
    // only has nothing left after trimming and fails as well.
    EXPECT_TRUE (store->createPath ({ " Padded " }));
    EXPECT_NE (store->findElement ("Padded"), nullptr);
}

TEST_F (ConfigStoreTest, ReplaceSectionAndRemovePath)
{
    auto store = makeStore();
    store->setValue ({ "Sources", "Source1" }, "Name", "old");
    store->setValue ({ "Sources", "Source3" }, "Name", "stale");

    auto fresh = std::make_unique<juce::XmlElement> ("appModel");
    fresh->setAttribute ("v", 1);
    // The section is handed over with its ownership, and its tag name decides what it replaces.
    // The second call therefore leaves one appModel with v = 2, not two of them.
    store->replaceSection (std::move (fresh));
    auto again = std::make_unique<juce::XmlElement> ("appModel");
    again->setAttribute ("v", 2);
    store->replaceSection (std::move (again));

    juce::StringArray names;
    // The list is filled afresh on each call: the same array is used again below and then holds
    // just the two sources.
    store->getChildNames ({}, names);
    EXPECT_EQ (names.joinIntoString (","), "Info,Sources,appModel");
    EXPECT_EQ (store->findElement ("appModel")->getIntAttribute ("v"), 2);

    // A list section is removed and written anew: no stale entry survives.
    store->removePath ({ "Sources" });
    // Writing Source1 and Source2 over the old list would have kept Source3, because setValue
    // touches only the key it is given.
    store->setValue ({ "Sources", "Source1" }, "Name", "a");
    store->setValue ({ "Sources", "Source2" }, "Name", "b");
    store->getChildNames ({ "Sources" }, names);
    EXPECT_EQ (names.joinIntoString (","), "Source1,Source2");
}

// The extension test is exact about case, so "Live.XML" is taken as a bare name and gets ".xml"
// added. The way back strips a single ".xml", which turns "Live.xml.xml" into "Live.xml".
TEST_F (ConfigStoreTest, FileAndConfigNames)
{
    struct Case { const char* name; const char* fileName; };
    for (const auto& c : { Case { "Live", "Live.xml" }, Case { "Live.xml", "Live.xml" }, Case { "Live.XML", "Live.XML.xml" } })
        EXPECT_EQ (ConfigStore::toFileName (c.name), c.fileName);

    EXPECT_EQ (ConfigStore::toConfigName ("Live.xml"), "Live");
    EXPECT_EQ (ConfigStore::toConfigName ("Live.xml.xml"), "Live.xml");
    EXPECT_EQ (ConfigStore::toConfigName ("Live"), "Live");
    EXPECT_EQ (ConfigStore::getReservedNames().joinIntoString (","), "Vantor,VantorConfig,TraceCache");
}

TEST_F (ConfigStoreTest, StoredConfigurationsSaveCopyDeleteAndList)
{
    auto store = makeStore();
    store->setValue ({ "Global" }, "SampleRate", "96000");

    // The second argument permits overwriting. Without it any existing name is refused, whatever
    // its letter case; with it "LIVE" is written to the Live.xml already there.
    EXPECT_TRUE (store->saveAs ("Live", false));
    EXPECT_FALSE (store->saveAs ("Live", false)) << "existing file without overwrite";
    EXPECT_FALSE (store->saveAs ("live", false)) << "names compare ignoring case";
    EXPECT_TRUE (store->saveAs ("LIVE", true));
    EXPECT_FALSE (configFolder().getChildFile ("LIVE.xml").exists()) << "the existing file is replaced, not duplicated";

    // Permission to overwrite doesn't open the reserved names, and neither another letter case nor
    // an added extension gets round that.
    for (const char* refused : { "VantorConfig", "vantorconfig", "VantorConfig.xml" })
        EXPECT_FALSE (store->saveAs (refused, true)) << refused;
    EXPECT_FALSE (store->saveAs ("Vantor", true)) << "pointer file";

    EXPECT_TRUE (store->copyConfig ("Live", "Backup"));
    EXPECT_TRUE (store->copyConfig ("Backup", "Backup"));
    EXPECT_FALSE (store->copyConfig ("Live", "Vantor"));
    EXPECT_FALSE (store->copyConfig ("Missing", "Other"));

    // Well-formed XML with the right root is not enough: the configuration element is empty here,
    // and the file must stay out of the list.
    configFolder().getChildFile ("Broken.xml").replaceWithText ("<Root><Vantor-Config/></Root>");
    auto names = store->getStoredConfigNames();
    // Sorted because the order of the listing is not part of the check. The working file counts as
    // a configuration and is listed, the pointer file is not.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Backup,Live,VantorConfig");

    // Success means that no such configuration is left, so deleting a name that never existed is
    // true as well. Only a refused name gives false.
    EXPECT_TRUE (store->deleteConfig ("Backup"));
    EXPECT_FALSE (configFolder().getChildFile ("Backup.xml").exists());
    EXPECT_TRUE (store->deleteConfig ("NeverExisted"));
    EXPECT_FALSE (store->deleteConfig ("Vantor"));
    EXPECT_TRUE (store->getPointerFile().existsAsFile());
}

TEST_F (ConfigStoreTest, AnotherLetterCaseOfAStoredNameMovesItsFileAndNeverReplacesAnother)
{
    auto store = makeStore();
    ASSERT_TRUE (store->saveAs ("Stage A", false));
    const auto content = configFolder().getChildFile ("Stage A.xml").loadFileAsString();

    EXPECT_TRUE (store->recaseConfig ("Stage A", "stage a"));
    // This and the following steps rely on a file system that tells letter case apart; elsewhere
    // both names would lead to the same file.
    EXPECT_FALSE (configFolder().getChildFile ("Stage A.xml").exists());
    EXPECT_EQ (configFolder().getChildFile ("stage a.xml").loadFileAsString(), content);
    EXPECT_TRUE (store->recaseConfig ("stage a", "stage a"));
    EXPECT_TRUE (store->isValidConfigFile ("stage a"));

    // Where case matters a second file may hold the other case: it stays.
    configFolder().getChildFile ("STAGE A.xml").replaceWithText ("other");
    EXPECT_FALSE (store->recaseConfig ("stage a", "STAGE A"));
    EXPECT_EQ (configFolder().getChildFile ("STAGE A.xml").loadFileAsString(), "other");

    EXPECT_FALSE (store->recaseConfig ("stage a", "Stage B")) << "not a case change";
    EXPECT_FALSE (store->recaseConfig ("Missing", "missing"));
    EXPECT_FALSE (store->recaseConfig ("VantorConfig", "vantorconfig")) << "the working file";
    EXPECT_TRUE (configFolder().getChildFile ("VantorConfig.xml").existsAsFile());
}

TEST_F (ConfigStoreTest, NamesThatLeaveTheConfigFolderAreRefused)
{
    auto store = makeStore();
    const auto outside = documents().getChildFile ("Vantor v8/outside.xml");
    outside.replaceWithText ("keep");

    // From the config folder "../outside" leads to the file planted above. Overwriting is allowed
    // in saveAs, and deleting an absent file normally succeeds, so each false here comes from the
    // name itself.
    for (const char* name : { "../outside", "../outside.xml", "sub/name", "a\\b", "../../../x" })
    {
        EXPECT_FALSE (store->saveAs (name, true)) << name;
        EXPECT_FALSE (store->copyConfig ("VantorConfig", name)) << name;
        EXPECT_FALSE (store->copyConfig (name, "Copy")) << name;
        EXPECT_FALSE (store->deleteConfig (name)) << name;
        EXPECT_FALSE (store->isValidConfigFile (name)) << name;
    }
    EXPECT_EQ (outside.loadFileAsString(), "keep");
    EXPECT_FALSE (configFolder().getChildFile ("Copy.xml").exists());
}

TEST_F (ConfigStoreTest, PointerEntryBringsInAStoredConfigurationOnce)
{
    {
        // The inner scope releases the first store before the pointer file is rewritten, as if the
        // program had ended. By then Live.xml holds "stored" and the working file "working", so
        // the marker tells which one the next store has read.
        auto store = makeStore();
        store->setValue ({ "Global" }, "Marker", "stored");
        ASSERT_TRUE (store->saveAs ("Live", false));
        store->setValue ({ "Global" }, "Marker", "working");
        ASSERT_TRUE (store->save());
    }
    juce::XmlElement pointer ("A");
    pointer.createNewChildElement ("a")->addTextElement ("Live.xml");
    ASSERT_TRUE (pointer.writeTo (configFolder().getChildFile ("Vantor.xml")));

    auto store = makeStore();
    EXPECT_EQ (readKeyText (*store, { "Global" }, "Marker"), "stored");

    // Saving drops the entry from the pointer file. If it stayed, the next start would bring in
    // Live again and lose whatever had been changed in the working file since.
    ASSERT_TRUE (store->save());
    const auto saved = juce::parseXML (store->getPointerFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "A");
    EXPECT_EQ (saved->getNumChildElements(), 0);
}

TEST_F (ConfigStoreTest, PointerEntryOutsideTheFolderIsIgnored)
{
    const auto victim = documents().getChildFile ("victim.xml");
    {
        auto store = makeStore();
        store->setValue ({ "Global" }, "Marker", "working");
        store->save();
    }
    // A complete configuration with a version, so that its content gives no ground for refusal and
    // only its place outside the folder does. "../../victim.xml" climbs from Config through
    // "Vantor v8" to the documents folder.
    victim.replaceWithText ("<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info>"
                            "<Global><Marker>evil</Marker></Global></Vantor-Config></Root>");
    juce::XmlElement pointer ("A");
    pointer.createNewChildElement ("a")->addTextElement ("../../victim.xml");
    ASSERT_TRUE (pointer.writeTo (configFolder().getChildFile ("Vantor.xml")));

    auto store = makeStore();
    EXPECT_EQ (readKeyText (*store, { "Global" }, "Marker"), "working");
}

TEST_F (ConfigStoreTest, BrokenFilesAreReplacedByDefaults)
{
    // No store has run yet, so the folder has to be made by hand for the broken files.
    configFolder().createDirectory();
    configFolder().getChildFile ("VantorConfig.xml").replaceWithText ("this is not XML <<<");
    configFolder().getChildFile ("Vantor.xml").replaceWithText ("neither is this");

    auto store = makeStore();
    const auto working = juce::parseXML (store->getWorkingFile());
    ASSERT_NE (working, nullptr);
    auto* info = working->getChildByName ("Vantor-Config")->getChildByName ("Info");
    // Equal stamps show a newly made configuration, not one that was repaired or kept.
    EXPECT_EQ (info->getChildElementAllSubText ("Created", {}), info->getChildElementAllSubText ("Modified", {}));

    const auto pointer = juce::parseXML (store->getPointerFile());
    ASSERT_NE (pointer, nullptr);
    EXPECT_EQ (pointer->getChildElementAllSubText ("a", {}), "VantorConfig.xml");
}

TEST_F (ConfigStoreTest, DiscardingDeletesTheWorkingFileOnRelease)
{
    auto store = makeStore();
    // Copied out beforehand, because the store is gone by the time the file is checked.
    const auto working = store->getWorkingFile();
    ASSERT_TRUE (working.existsAsFile());
    store->setDiscardWorkingOnExit (true);
    store.reset();
    EXPECT_FALSE (working.exists());
}

// With a file where the folder belongs, nothing can be created below it. The store still
// constructs, and its calls report failure instead of crashing; a read continues to hand out the
// caller's default, so callers can go on without settings.
TEST_F (ConfigStoreTest, UnwritableDocumentsFolderLeavesAnInertStore)
{
    documents().replaceWithText ("a file where the folder should be");
    auto store = makeStore();

    juce::String out;
    EXPECT_FALSE (store->setValue ({ "Global" }, "A", "1"));
    EXPECT_FALSE (store->getValue ({ "Global" }, "A", out, "fallback"));
    EXPECT_EQ (out, "fallback");
    EXPECT_FALSE (store->save());
    EXPECT_FALSE (store->saveAs ("Live", true));
}
}
