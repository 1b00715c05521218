// The child elements of model sections: how they are written and read back.

#include "app/XmlChildWriter.h"

#include "TestSupport.h"

namespace
{
// Checks how single values are stored as text children of a section and read back. The readers
// take the first child with the given name and leave the caller's variable alone when it holds no
// text, so a preset value acts as the default. The writer appends one child per call and reports
// whether it did; its output is checked through readXmlChildText. The helper here wraps the
// children in one root element, since the parser needs a single root, and yields null for
// malformed text.
std::unique_ptr<juce::XmlElement> sectionWith (const juce::String& xmlChildren)
{
    return juce::parseXML ("<section>" + xmlChildren + "</section>");
}

// Where the text must decide, initial is the opposite of expected; where the flag must be kept,
// the two are equal.
struct FlagCase
{
    const char* name;
    const char* children;
    bool initial, expected;
};

// Test names show the case's name, not its bytes.
void PrintTo (const FlagCase& c, std::ostream* os) { *os << c.name; }

class ReadFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P (ReadFlagTest, ChangesTheFlagOnlyForText)
{
    const auto& c = GetParam();
    const auto section = sectionWith (c.children);
    ASSERT_NE (section, nullptr);

    bool flag = c.initial;
    readXmlChildFlag (section.get(), "flag", flag);
    EXPECT_EQ (flag, c.expected);
}

// The text is read as a whole number and the flag is true only above zero: "-3" gives false, "2x"
// reads as 2 and gives true, and "abc" reads as 0 and gives false. Only a child that is absent or
// empty keeps the flag.
INSTANTIATE_TEST_SUITE_P (Texts, ReadFlagTest, ::testing::Values (
    FlagCase { "missingKeepsTrue", "<other>0</other>", true, true },
    FlagCase { "missingKeepsFalse", "", false, false },
    FlagCase { "emptyKeepsTrue", "<flag/>", true, true },
    FlagCase { "zero", "<flag>0</flag>", true, false },
    FlagCase { "negative", "<flag>-3</flag>", true, false },
    FlagCase { "noDigits", "<flag>abc</flag>", true, false },
    FlagCase { "one", "<flag>1</flag>", false, true },
    FlagCase { "seven", "<flag>7</flag>", false, true },
    FlagCase { "leadingDigits", "<flag>2x</flag>", false, true },
    FlagCase { "firstOfTwoCounts", "<flag>0</flag><flag>1</flag>", true, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (XmlChild, ReadIntAndTextFollowTheFirstChildNode)
{
    // Leading blanks are skipped and reading stops at the first non-digit, so " 42abc" gives 42.
    const auto section = sectionWith ("<n> 42abc</n><neg>-17</neg><word>abc</word><nested><inner>5</inner></nested><empty/>");
    int value = 9;
    readXmlChildInt (section.get(), "n", value);
    EXPECT_EQ (value, 42);
    readXmlChildInt (section.get(), "neg", value);
    EXPECT_EQ (value, -17);
    // Text without digits overwrites the -17 with 0, unlike an empty child.
    readXmlChildInt (section.get(), "word", value);
    EXPECT_EQ (value, 0);
    // Set to 9 again so that an untouched value can be told from a parsed 0. "nested" counts as
    // having no text because its first child node is an element.
    value = 9;
    readXmlChildInt (section.get(), "missing", value);
    readXmlChildInt (section.get(), "empty", value);
    readXmlChildInt (section.get(), "nested", value);
    EXPECT_EQ (value, 9);

    EXPECT_EQ (readXmlChildText (section.get(), "word"), "abc");
    EXPECT_EQ (readXmlChildText (section.get(), "nested"), "");
    EXPECT_EQ (readXmlChildText (section.get(), "empty"), "");
    EXPECT_EQ (readXmlChildText (nullptr, "word"), "");
    readXmlChildInt (nullptr, "n", value);
    EXPECT_EQ (value, 9);
}

TEST (XmlChild, WriterMakesOneTextChildPerValueWhateverTheLocale)
{
    // Stays in force for the whole test: number formatting that follows the C locale would write
    // 0.15 as "0,15".
    vantor::test::ScopedDecimalCommaLocale comma;

    juce::XmlElement section ("section");
    XmlChildWriter writer (section);
    EXPECT_TRUE (writer.addInt ("i", -5));
    EXPECT_TRUE (writer.addNumber ("n", 48000));
    EXPECT_TRUE (writer.addBool ("t", true));
    EXPECT_TRUE (writer.addBool ("f", false));
    EXPECT_TRUE (writer.addFloat ("small", 0.15f));
    EXPECT_TRUE (writer.addFloat ("rate", 48000.0f));
    EXPECT_TRUE (writer.addFloat ("big", 1.5e6f));
    EXPECT_TRUE (writer.addText ("text", "a & b"));
    EXPECT_TRUE (writer.addText ("none", {}));
    // Blanks are not allowed in an XML name, so the call is refused and adds nothing; the child
    // count below confirms it.
    EXPECT_FALSE (writer.addInt ("not a tag", 1));

    // In the order of the calls above. Floats carry no needless digits: 48000.0f gives "48000",
    // and 1.5e6f switches to an exponent.
    const std::pair<const char*, const char*> expected[] {
        { "i", "-5" }, { "n", "48000" }, { "t", "1" }, { "f", "0" }, { "small", "0.15" },
        { "rate", "48000" }, { "big", "1.5e+06" }, { "text", "a & b" }, { "none", "" }
    };
    ASSERT_EQ (section.getNumChildElements(), (int) std::size (expected));
    for (int i = 0; i < section.getNumChildElements(); ++i)
    {
        EXPECT_EQ (section.getChildElement (i)->getTagName(), expected[i].first);
        EXPECT_EQ (readXmlChildText (&section, expected[i].first), expected[i].second);
    }
    // An empty text makes the element but no text node inside it.
    EXPECT_EQ (section.getChildByName ("none")->getNumChildElements(), 0);
    EXPECT_EQ (createXmlBoolElement ("", true), nullptr);
}
}
