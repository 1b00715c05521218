// The wire's pieces on their own: key/value text, list values, integers, UTF-8 from a peer,
// the frame reader and the kind codes.

#include "TestSupport.h"

#include "api/ApiFrameReader.h"
#include "api/wire/ApiKeyValueText.h"
#include "api/ApiKindCodes.h"
#include "api/ApiRequestValues.h"
#include "api/wire/ApiWire.h"
#include "app/OutsideText.h"

namespace
{
// The frame header is 8 bytes, the magic and then the message's length. The magic is a parameter
// so that a test can also build a frame the reader must refuse.
juce::MemoryBlock frame (juce::uint32 magic, const juce::MemoryBlock& message)
{
    juce::MemoryBlock out;
    ApiWire::appendWord (out, magic);
    ApiWire::appendWord (out, (juce::uint32) message.getSize());
    out.append (message.getData(), message.getSize());
    return out;
}

juce::String describe (const juce::StringPairArray& pairs)
{
    juce::StringArray lines;
    for (int i = 0; i < pairs.size(); ++i)
        lines.add (pairs.getAllKeys()[i] + "=" + pairs.getAllValues()[i]);
    return lines.joinIntoString ("|");
}

// The name ends up in the test's name and so has to be unique and hold only letters, digits or
// underscores; pairs is what describe() gives.
struct TextCase { const char* name; const char* text; const char* pairs; };

void PrintTo (const TextCase& c, std::ostream* out) { *out << c.name; }

class KeyValueParsing : public ::testing::TestWithParam<TextCase> {};

TEST_P (KeyValueParsing, KeepsTrimmedPairsWithBothKeyAndValue)
{
    // The array ignores the case of keys, so the "group" line replaces the value stored under
    // "Group" and the first spelling stays.
    juce::StringPairArray pairs (true);
    ApiKeyValueText::parse (juce::String::fromUTF8 (GetParam().text), pairs);
    EXPECT_EQ (describe (pairs), juce::String::fromUTF8 (GetParam().pairs)) << GetParam().text;
}

// In "QuotedLineFeedStays" a line feed between quotes belongs to the value. Taken as a line end,
// it would cut Name's value after the a and lose the rest, which has no colon.
INSTANTIATE_TEST_SUITE_P (Lines, KeyValueParsing, ::testing::Values (
    TextCase { "OnePairALine", "Group:Tab 1\nMeas:Spectrum", "Group=Tab 1|Meas=Spectrum" },
    TextCase { "ValueIsAllAfterTheFirstColon", "Time:12:30:05", "Time=12:30:05" },
    TextCase { "BackslashesKept", "Path:C:\\data\\x.srf", "Path=C:\\data\\x.srf" },
    TextCase { "TrimmedAndALaterCaseVariantReplaces", "  Group  :  Tab 1 \r\ngroup: Tab 2", "Group=Tab 2" },
    TextCase { "QuotedLineFeedStays", "Name:\"a\nb\"\nNext:1", "Name=\"a\nb\"|Next=1" },
    TextCase { "LinesWithoutKeyOrValueSkipped", "\n\nNoColon\n:value\nkey:\n  :  \nK:V\n", "K=V" },
    TextCase { "Empty", "", "" }),
    [] (const ::testing::TestParamInfo<TextCase>& info) { return std::string (info.param.name); });

TEST (KeyValueText, WritesPairsInOrderWithoutAFinalLineFeed)
{
    juce::StringPairArray pairs (true);
    pairs.set ("State", "1");
    // A colon in a value is written as it is: reading splits at the first one only, so the pair
    // comes back whole.
    pairs.set ("Group", "Tab: one");
    EXPECT_EQ (ApiKeyValueText::write (pairs), "State:1\nGroup:Tab: one");
    EXPECT_EQ (ApiKeyValueText::write (juce::StringPairArray (true)), "");
}

TEST (KeyValueText, AFloodOfDistinctKeysKeepsTheFirstThousand)
{
    juce::StringArray lines;
    for (int i = 0; i < 100000; ++i)
        lines.add ("k" + juce::String (i) + ":v");
    // Comes when the array is long full, and still replaces the value of k5: the limit of 1024
    // stops new keys, not new values for kept ones.
    lines.add ("k5:last");
    const auto text = lines.joinIntoString ("\n");

    juce::StringPairArray pairs (true);
    ApiKeyValueText::parse (text, pairs);
    EXPECT_EQ (pairs.size(), 1024);
    EXPECT_EQ (pairs["K5"], "last");
}

TEST (RequestValues, ListValuesJoinAndSplit)
{
    EXPECT_EQ (joinQuotedList ({ "1", "2" }), "\"1\",\"2\"");
    EXPECT_EQ (joinQuotedList ({ "1", "2" }).length(), 7);
    EXPECT_EQ (joinQuotedList ({}), "");
    EXPECT_EQ (splitQuotedList ("\"Tab, one\",\"B\""), juce::StringArray ({ "Tab, one", "B" }));
    EXPECT_TRUE (splitQuotedList ("").isEmpty());
}

TEST (RequestValues, IntegersReadAsThePeerWroteThem)
{
    // Reading stops at the first character that is no digit and gives 0 without any digits; a
    // number outside int's range ends at the nearest limit and does not wrap.
    const std::pair<const char*, int> cases[] = {
        { "42", 42 }, { "-7", -7 }, { "+3", 3 }, { "12abc", 12 }, { "abc", 0 }, { "", 0 },
        { "99999999999", std::numeric_limits<int>::max() }, { "-99999999999", std::numeric_limits<int>::min() } };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (readRequestInteger (text), expected) << text;

    juce::StringPairArray request (true);
    request.set ("Gain", "-6");
    int gain = 1, missing = 5;
    EXPECT_TRUE (getRequestInt (request, "gain", gain));
    EXPECT_EQ (gain, -6);
    // A missing key leaves the variable alone, so a caller can put its default there first.
    EXPECT_FALSE (getRequestInt (request, "Other", missing));
    EXPECT_EQ (missing, 5);

    float delay = 0;
    request.set ("Delay", "1.5e1");
    EXPECT_TRUE (getRequestFloat (request, "DELAY", delay));
    EXPECT_FLOAT_EQ (delay, 15.0f);
}

TEST (RequestValues, OnlyTheIdentityRequestsNeedNoLogin)
{
    for (int code : { 1, 2, 3, 4, 10 })
        EXPECT_FALSE (isProtectedRequest (code)) << code;
    // Codes such as 999, which no handler knows, and -1 count as protected too: being unknown does
    // not open a code.
    for (int code : { 0, 5, 50, 100, 203, 999, -1 })
        EXPECT_TRUE (isProtectedRequest (code)) << code;
}

TEST (KindCodes, MapTheApplicationsKindsToTheWire)
{
    // The edges differ: an averaging id past the last (19) and a smoothing id outside 2 to 7 give
    // -1, while banding 9 falls back to 0. Averaging 10 and smoothing 7 go out one lower than the
    // id, banding 3 and 8 two lower.
    EXPECT_EQ (averagingKindCode (0), 0);
    EXPECT_EQ (averagingKindCode (1), 0);
    EXPECT_EQ (averagingKindCode (10), 9);   // the timed 5-second average
    EXPECT_EQ (averagingKindCode (18), 17);
    EXPECT_EQ (averagingKindCode (19), -1);
    EXPECT_EQ (smoothingKindCode (1), -1);
    EXPECT_EQ (smoothingKindCode (2), 1);
    EXPECT_EQ (smoothingKindCode (7), 6);
    EXPECT_EQ (smoothingKindCode (8), -1);
    EXPECT_EQ (bandingKindCode (1), 0);
    EXPECT_EQ (bandingKindCode (3), 1);
    EXPECT_EQ (bandingKindCode (8), 6);
    EXPECT_EQ (bandingKindCode (9), 0);
}

TEST (Wire, MagicsAppearReversedOnTheWire)
{
    juce::MemoryBlock bytes;
    ApiWire::appendWord (bytes, ApiWire::frameMagicOwn);
    // Checks the byte order itself. A test that both writes and reads its words through ApiWire
    // would pass with any order, while peers would no longer understand the bytes.
    EXPECT_EQ (bytes.toString(), "ksoV");
    bytes.reset();
    ApiWire::appendWord (bytes, ApiWire::discoveryMagicVersion2);
    EXPECT_EQ (bytes.toString(), "TAPI");
}

TEST (Wire, TextFromAPeerIsDecodedWhateverItsBytes)
{
    // A megabyte of bytes that are not UTF-8 decodes (in linear time) to replacement characters.
    std::vector<char> invalid (1 << 20, (char) 0xFF);
    EXPECT_EQ (vantor::OutsideText::fromUtf8Replacing (invalid.data(), invalid.size()).length(), 1 << 20);

    const char good[] = "Caf\xc3\xa9";
    EXPECT_EQ (vantor::OutsideText::fromUtf8Replacing (good, sizeof (good) - 1), juce::String::fromUTF8 (good));
    const char stopsAtNul[] = { 'a', 'b', 0, 'c' };
    EXPECT_EQ (vantor::OutsideText::fromUtf8Replacing (stopsAtNul, sizeof (stopsAtNul)), "ab");
    // An overlong NUL is no character: taken for one, it cut the text where later readers
    // did not expect an end.
    const char overlongNul[] = { 'a', (char) 0xC0, (char) 0x80, 'b' };
    EXPECT_EQ (vantor::OutsideText::fromUtf8Replacing (overlongNul, sizeof (overlongNul)),
               "a" + juce::String::repeatedString (juce::String::charToString (0xFFFD), 2) + "b");
    // Each byte that fits no character gives one replacement: 0xC3 lacks its second byte and "b"
    // survives it, the overlong 0xE0 0x80 0x80 gives three and 0xFF one, so 4 at the end.
    const char bad[] = { 'a', (char) 0xC3, 'b', (char) 0xE0, (char) 0x80, (char) 0x80, (char) 0xFF };
    EXPECT_EQ (vantor::OutsideText::fromUtf8Replacing (bad, sizeof (bad)),
               juce::String ("a") + juce::String::charToString (0xFFFD) + "b"
                   + juce::String::repeatedString (juce::String::charToString (0xFFFD), 4));
}

TEST (FrameReader, CutsFramesFromAnyChunkingAndSkipsEmptyOnes)
{
    juce::MemoryBlock stream;
    stream.append (frame (ApiWire::frameMagicOwn, juce::MemoryBlock ("abc", 3)).getData(), 11);
    stream.append (frame (ApiWire::frameMagicOwn, {}).getData(), 8);
    stream.append (frame (ApiWire::frameMagicOwn, juce::MemoryBlock ("de", 2)).getData(), 10);

    // One byte at a time splits every word; 7 bytes end inside headers and messages; the last size
    // hands over all 29 bytes at once.
    for (size_t chunk : { (size_t) 1, (size_t) 3, (size_t) 7, stream.getSize() })
    {
        ApiFrameReader reader (ApiWire::frameMagicOwn);
        juce::StringArray messages;
        const auto* data = static_cast<const char*> (stream.getData());
        for (size_t offset = 0; offset < stream.getSize(); offset += chunk)
        {
            auto size = std::min (chunk, stream.getSize() - offset);
            auto* p = data + offset;
            while (size > 0)
            {
                // consume stops at the end of a message even when more bytes are offered, so the
                // message has to be taken and the rest passed on again.
                const auto used = reader.consume (p, size);
                p += used;
                size -= used;
                if (reader.hasMessage())
                    messages.add (reader.takeMessage().toString());
            }
        }
        EXPECT_EQ (messages, juce::StringArray ({ "abc", "de" })) << "chunk " << chunk;
        EXPECT_FALSE (reader.isMidFrame());
    }
}

TEST (FrameReader, AWrongMagicOrAnOverlongLengthIsAFaultAndNothingIsReserved)
{
    {
        ApiFrameReader reader (ApiWire::frameMagicOwn);
        const auto bytes = frame (ApiWire::frameMagicSibling, juce::MemoryBlock ("x", 1));
        reader.consume (bytes.getData(), bytes.getSize());
        EXPECT_EQ (reader.getFault(), ApiFrameReader::Fault::wrongMagic);
        // After a fault the reader takes nothing more, so a loop like the one above would never
        // end on it: the fault has to be asked for first.
        EXPECT_EQ (reader.consume (bytes.getData(), bytes.getSize()), 0u);
    }
    {
        ApiFrameReader reader (ApiWire::frameMagicOwn);
        juce::MemoryBlock header;
        ApiWire::appendWord (header, ApiWire::frameMagicOwn);
        ApiWire::appendWord (header, 0x80000000u);  // 2 GiB announced
        reader.consume (header.getData(), header.getSize());
        EXPECT_EQ (reader.getFault(), ApiFrameReader::Fault::tooLong);
    }
    {
        ApiFrameReader reader (ApiWire::frameMagicOwn);
        juce::MemoryBlock header;
        ApiWire::appendWord (header, ApiWire::frameMagicOwn);
        ApiWire::appendWord (header, (juce::uint32) ApiWire::maxMessageSize);  // the limit itself is taken
        reader.consume (header.getData(), header.getSize());
        // Only the header is there: the reader waits for the message and has not failed.
        EXPECT_FALSE (reader.hasFailed());
        EXPECT_TRUE (reader.isMidFrame());
    }
}
}
