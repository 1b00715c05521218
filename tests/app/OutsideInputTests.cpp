// Bytes from outside the program: text that is not UTF-8, hostile XML, numbers beyond range,
// and the files a killed save leaves behind.

#include "app/ColorSchemeController.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "app/Numbers.h"
#include "app/OutsideText.h"
#include "app/OutsideXml.h"
#include "app/SafeFiles.h"

#include "TestSupport.h"

#include <cmath>

namespace
{
// Takes the length from the string and copies the bytes as they are, so sequences that aren't
// valid UTF-8 reach the file unchanged.
juce::MemoryBlock bytesOf (const std::string& text)
{
    return juce::MemoryBlock (text.data(), text.size());
}

/** The two documents the framework's own parser cannot survive, made here: a million bytes
    of nested elements, and a processing instruction inside an unclosed element. */
std::string deeplyNested (int levels)
{
    std::string text;
    // Seven bytes a level is room for "<a>" and "</a>". Only the opening tags are written here, so
    // 349000 levels make 1047000 bytes, and a caller that wants a well-formed document has to add
    // the closing tags.
    text.reserve ((size_t) levels * 7);
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    return text;
}

// The content is a std::string and not a juce::String because several cases are not valid text;
// the name only labels a failure.
struct HostileXml
{
    const char* name;
    std::string bytes;
};

// Shared by the tests of the parser, the configuration store, the colour schemes and the message
// texts, so a case added here runs through all four. None of them may be a readable document,
// since each test expects a refusal.
std::vector<HostileXml> hostileXmlCases()
{
    return {
        { "349 000 nested elements", deeplyNested (349000) },
        { "processing instruction in an unclosed element", "<c><?a?>x" },
        { "3 bytes ending in half a character", "<u\xca" },
        { "a text that is not UTF-8", "<u>\xbb</u>" },
        { "nesting one deeper than allowed", deeplyNested (vantor::OutsideXml::maximumDepth + 1) },
        { "two roots", "<a/><b/>" },
        { "an external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>" },
        { "nothing", "" },
    };
}

// The choice is made for the text as a whole: one bad sequence and every byte becomes the Latin-1
// character of the same number. "<u" followed by 0xCA thus reads as three characters, and nothing
// is dropped or replaced by a question mark.
TEST (OutsideText, ValidUtf8IsKeptAndAnythingElseReadsAsLatin1)
{
    struct Case { const char* name; std::string bytes; juce::String text; bool valid; };
    // The invalid cases fail for different reasons: 0xBB can't begin a character, 0xCA lacks its
    // second byte, C0 AF spells a slash in two bytes where one is required, and ED A0 80 stands
    // for a surrogate, which UTF-8 excludes. A decoder that only counted bytes would accept the
    // last two.
    const Case cases[] = {
        { "plain", "Mic A", "Mic A", true },
        { "two-byte and three-byte characters", "\xc2\xb0 \xe2\x82\xac", juce::String::fromUTF8 ("\xc2\xb0 \xe2\x82\xac"), true },
        { "a byte-order mark is dropped", "\xef\xbb\xbfMic", "Mic", true },
        { "one byte 0xBB", "\xbb", juce::String::charToString (0xbb), false },
        { "a character cut short", "<u\xca", juce::String ("<u") + juce::String::charToString (0xca), false },
        { "an overlong slash", "\xc0\xaf", juce::String::charToString (0xc0) + juce::String::charToString (0xaf), false },
        { "a surrogate", "\xed\xa0\x80", juce::String::charToString (0xed) + juce::String::charToString (0xa0) + juce::String::charToString (0x80), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const bool withMark = c.bytes.rfind ("\xef\xbb\xbf", 0) == 0;
        EXPECT_EQ (vantor::OutsideText::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid || withMark);
        const auto text = vantor::OutsideText::fromUtf8OrLatin1 (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (text, c.text);
        // Every later use walks the text whole: copy, compare, encode.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) std::strlen (text.toRawUTF8())));
    }
}

// A refusal is a null result. Coming back at all is part of the check, since the first two
// documents are ones the framework's parser doesn't survive.
TEST (OutsideXml, HostileDocumentsAreRefusedAtOnce)
{
    for (const auto& c : hostileXmlCases())
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (vantor::OutsideXml::parse (c.bytes.data(), c.bytes.size()), nullptr);
    }
}

// The sample holds what tends to get lost between writer and reader: a non-ASCII letter,
// characters that need escaping, blanks around a text, and an element without content.
TEST (OutsideXml, ReadsWhatTheFrameworkWritesAsTheFrameworkWould)
{
    juce::XmlElement root ("Root");
    auto* section = root.createNewChildElement ("Vantor-Config");
    section->setAttribute ("name", juce::String::fromUTF8 ("Caf\xc3\xa9 & <Bar>"));
    section->createNewChildElement ("Key")->addTextElement ("  spaced text  ");
    section->createNewChildElement ("Empty");
    section->createNewChildElement ("Deep")->createNewChildElement ("Deeper")->addTextElement ("1.5");
    const auto text = root.toString();

    const auto ours = vantor::OutsideXml::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto theirs = juce::parseXML (text);
    ASSERT_NE (ours, nullptr);
    ASSERT_NE (theirs, nullptr);
    // The false makes the order of attributes count as well.
    EXPECT_TRUE (ours->isEquivalentTo (theirs.get(), false));
    EXPECT_EQ (ours->toString(), text);

    // Exactly the allowed depth is read.
    const auto deepest = deeplyNested (vantor::OutsideXml::maximumDepth - 1) + "<a/>";
    // The opened elements number one less than the limit, and "<a/>" inside them is the last
    // allowed level. It closes itself, so the loop adds one closing tag less than the limit. The
    // refused case with one level more fixes the limit from the other side.
    std::string closed = deepest;
    for (int i = 0; i < vantor::OutsideXml::maximumDepth - 1; ++i)
        closed += "</a>";
    EXPECT_NE (vantor::OutsideXml::parse (closed.data(), closed.size()), nullptr);
}

// The stores made here are given no clock, unlike those in the configuration store's own tests, as
// no time stamp is compared.
class OutsideFilesTest : public ::testing::Test
{
protected:
    juce::File documents() const { return home.getHome().getChildFile ("Documents"); }
    juce::File configFolder() const { return documents().getChildFile ("Vantor v8/Config"); }

    vantor::test::ScopedFreshHome home;
};

TEST_F (OutsideFilesTest, HostileConfigurationIsNeitherListedNorLoaded)
{
    ASSERT_TRUE (configFolder().createDirectory());
    for (const auto& c : hostileXmlCases())
    {
        SCOPED_TRACE (c.name);
        const auto bytes = bytesOf (c.bytes);
        ASSERT_TRUE (configFolder().getChildFile ("Sent.xml").replaceWithData (bytes.getData(), bytes.getSize()));
        // The same bytes go into both files, since they are read for different purposes: one is a
        // candidate for the list, the other is what the store loads at its start. Each turn opens
        // a new store, because the working file has to be met at construction.
        ASSERT_TRUE (configFolder().getChildFile ("VantorConfig.xml").replaceWithData (bytes.getData(), bytes.getSize()));

        // The working file is replaced by the defaults; the stored one is no configuration.
        ConfigStore store (documents());
        EXPECT_FALSE (store.isValidConfigFile ("Sent"));
        EXPECT_FALSE (store.getStoredConfigNames().contains ("Sent"));
        juce::String version;
        // None of the hostile documents holds an Info section, so finding the version proves that
        // the defaults were loaded.
        EXPECT_TRUE (store.getValue ({ "Info" }, "ConfigVersion", version, {}));
        EXPECT_EQ (version, "1.0");
    }
}

TEST_F (OutsideFilesTest, HostileSkinsAreSkippedAndHostileTextsLeaveTheDefaults)
{
    juce::LookAndFeel_V2 lookAndFeel;
    const auto skins = ColorSchemeController::getSkinsFolder();
    ASSERT_TRUE (skins.createDirectory());
    int number = 0;
    for (const auto& c : hostileXmlCases())
    {
        const auto bytes = bytesOf (c.bytes);
        // Each case gets a file of its own, Sent1.xml and onwards, so a single loadSchemes meets
        // them all and has to get past every one.
        ASSERT_TRUE (skins.getChildFile ("Sent" + juce::String (++number) + ".xml").replaceWithData (bytes.getData(), bytes.getSize()));
    }

    ColorSchemeController controller (lookAndFeel);
    controller.loadSchemes();
    // None of the planted files may add a name. The count covers the schemes available without
    // them and has to follow if their number changes.
    EXPECT_EQ (controller.getSchemeNames().size(), 2) << controller.getSchemeNames().joinIntoString (", ");

    for (const auto& c : hostileXmlCases())
    {
        SCOPED_TRACE (c.name);
        juce::TemporaryFile texts (".xml");
        const auto bytes = bytesOf (c.bytes);
        ASSERT_TRUE (texts.getFile().replaceWithData (bytes.getData(), bytes.getSize()));
        Localiser localiser;
        EXPECT_FALSE (localiser.loadFile (texts.getFile()));
        EXPECT_EQ (localiser.getText ("InvalidAudioFile", "default"), "default");
    }
}

// An empty result means a number that isn't finite, while 0 stands for text without a number, such
// as "--5", and for values too small to represent. Callers can thus tell "1e400" from "abc". The
// plain parser gets the same texts and must return something finite for each.
TEST (NumbersFromOutside, LongExponentsAndNonFiniteValuesAreRefused)
{
    struct Case { const char* text; std::optional<double> finite; };
    const Case cases[] = {
        { "1e9999999999", std::nullopt },
        { "-1e9999999999", std::nullopt },
        { "1e400", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "1e-9999999999", 0.0 },
        { "0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001", 0.0 },
        { "12.5 dB", 12.5 },
        { "--5", 0.0 },
        { "+-5", 0.0 },
        { "+5", 5.0 },
        { "", 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto value = vantor::Numbers::parseFiniteLeadingDouble (c.text);
        ASSERT_EQ (value.has_value(), c.finite.has_value());
        if (value)
        {
            // The tolerance lets a tiny remainder pass as zero for the very small inputs; for 12.5
            // and 5 it amounts to an exact comparison.
            EXPECT_NEAR (*value, *c.finite, 1e-300);
        }
        EXPECT_TRUE (std::isfinite (vantor::Numbers::parseLeadingDouble (c.text)));
    }

    // Integers beyond the range stop at its ends. The smallest value is listed separately because
    // it is valid, though its digits without the sign exceed the maximum: reading them first and
    // negating afterwards would overflow.
    EXPECT_EQ (vantor::Numbers::parseLeadingInt64 ("99999999999999999999999"), std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (vantor::Numbers::parseLeadingInt64 ("-99999999999999999999999"), std::numeric_limits<juce::int64>::min());
    EXPECT_EQ (vantor::Numbers::parseLeadingInt64 ("-9223372036854775808"), std::numeric_limits<juce::int64>::min());
    // Stricter than the other parsers: apart from blanks around it the text has to be a count and
    // nothing else. "1e6" is refused instead of being read as 1, and a value too large is refused
    // instead of limited. -1 is the sign of refusal, so it can never be a valid count.
    EXPECT_EQ (vantor::Numbers::parseByteCount (" 1048576 "), 1048576);
    EXPECT_EQ (vantor::Numbers::parseByteCount ("-1"), -1);
    EXPECT_EQ (vantor::Numbers::parseByteCount ("1e6"), -1);
    EXPECT_EQ (vantor::Numbers::parseByteCount ("99999999999999999999"), -1);
}

TEST_F (OutsideFilesTest, ConfigurationNumbersBeyondRangeReadAsTheDefault)
{
    ConfigStore store (documents());
    store.setValue ({ "Global" }, "Huge", "1e9999999999");
    store.setValue ({ "Global" }, "Inf", "1e400");
    double huge = 0.0, inf = 0.0;
    int count = 0;
    store.getDouble ({ "Global" }, "Huge", huge, 2.5);
    store.getDouble ({ "Global" }, "Inf", inf, 3.5);
    // The integer getter reads only the leading digits and stops at the "e", so the same text that
    // sends getDouble to its default gives 1 here, not 7.
    store.getInt ({ "Global" }, "Huge", count, 7);
    EXPECT_EQ (huge, 2.5);
    EXPECT_EQ (inf, 3.5);
    EXPECT_EQ (count, 1);
}

TEST_F (OutsideFilesTest, TemporariesAreHiddenWithoutADataExtensionAndStaleOnesGo)
{
    const auto folder = documents().getChildFile ("Vantor v8/Traces");
    ASSERT_TRUE (folder.createDirectory());
    // The leading dot hides the file, and the ".tmp" at the end keeps a half-written one from
    // being taken for a finished ".srf".
    const auto temp = vantor::SafeFiles::makeTemporarySibling (folder.getChildFile ("Loop.srf"));
    EXPECT_TRUE (temp.getFileName().startsWith (".Loop.srf."));
    EXPECT_TRUE (temp.getFileName().endsWith (".tmp"));

    // Leftovers of killed saves, of this version and of the framework's temporary files.
    ASSERT_TRUE (temp.replaceWithText ("half"));
    ASSERT_TRUE (folder.getChildFile ("Loop.srf").replaceWithText ("whole"));
    // Counts as a leftover only because Loop.srf lies beside it. The similar Other_temp file has
    // no such neighbour and may be the user's own.
    ASSERT_TRUE (folder.getChildFile ("Loop_temp10a4750e.srf").replaceWithText ("half"));
    // Files of the user that merely look alike stay.
    ASSERT_TRUE (folder.getChildFile ("Other_temp10a4750e.srf").replaceWithText ("no Other.srf beside it"));
    ASSERT_TRUE (folder.getChildFile (".notes.tmp").replaceWithText ("no tag"));
    ASSERT_TRUE (folder.getChildFile ("Sub").createDirectory());
    // Goes although no x.crv is beside it: this form of name, with a tag before ".tmp", is enough
    // by itself. It also shows that subfolders are searched.
    ASSERT_TRUE (folder.getChildFile ("Sub/.x.crv.0123abcd.tmp").replaceWithText ("half"));

    // The three are the temporary of Loop.srf, Loop_temp10a4750e.srf and the one in Sub. All were
    // written a moment ago, so the name decides and not the age.
    EXPECT_EQ (vantor::SafeFiles::removeStaleTemporaries (documents().getChildFile ("Vantor v8")), 3);
    juce::StringArray left;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        left.add (entry.getFile().getRelativePathFrom (folder));
    // Directory order isn't fixed, so the names are sorted before the comparison.
    left.sort (false);
    EXPECT_EQ (left, juce::StringArray ({ ".notes.tmp", "Loop.srf", "Other_temp10a4750e.srf" }));
}

// The number goes before the extension and counts up from 2 until a name is free: Thesis.odt and
// "Thesis (2).odt" are taken, which leaves 3. The returned file is the only way for the caller to
// learn the name in the end.
TEST_F (OutsideFilesTest, MovesToAFreshNameNeverReplaceAFile)
{
    const auto from = home.getHome().getChildFile ("cache");
    ASSERT_TRUE (documents().createDirectory() && from.createDirectory());
    ASSERT_TRUE (documents().getChildFile ("Thesis.odt").replaceWithText ("the user's"));
    ASSERT_TRUE (documents().getChildFile ("Thesis (2).odt").replaceWithText ("the user's too"));
    ASSERT_TRUE (from.getChildFile ("Thesis.odt").replaceWithText ("download"));

    const auto moved = vantor::SafeFiles::moveToFreshName (from.getChildFile ("Thesis.odt"), documents());
    EXPECT_EQ (moved, documents().getChildFile ("Thesis (3).odt"));
    EXPECT_EQ (moved.loadFileAsString(), "download");
    EXPECT_FALSE (from.getChildFile ("Thesis.odt").exists());
    EXPECT_EQ (documents().getChildFile ("Thesis.odt").loadFileAsString(), "the user's");
    EXPECT_EQ (documents().getChildFile ("Thesis (2).odt").loadFileAsString(), "the user's too");
}
}
