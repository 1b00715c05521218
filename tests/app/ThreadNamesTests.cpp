// Thread names cut to what the system keeps.

#include "app/ThreadNames.h"

#include <gtest/gtest.h>

namespace
{
// Feeds a table of names to ThreadNames::fitted and compares each result with the exact text
// expected and with the byte limit. The length is measured in UTF-8 bytes, so a name with two-byte
// characters reaches the limit with fewer characters.
struct FittedCase
{
    const char* name;   // of the test
    const char* utf8;
    const char* expectedUtf8;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// struct's raw bytes.
void PrintTo (const FittedCase& c, std::ostream* out) { *out << c.name; }

class ThreadNameFitting : public ::testing::TestWithParam<FittedCase> {};

TEST_P (ThreadNameFitting, KeepsAtMostFifteenBytesAndNoBrokenCharacter)
{
    const auto fitted = ThreadNames::fitted (juce::String::fromUTF8 (GetParam().utf8));
    EXPECT_EQ (fitted, juce::String::fromUTF8 (GetParam().expectedUtf8));
    EXPECT_LE ((int) fitted.getNumBytesAsUTF8(), ThreadNames::maximumBytes);
}

// In NoCharacterCutInTwo ten plain bytes and two ü make 14; a third would need bytes 15 and 16, so
// it goes whole.
INSTANTIATE_TEST_SUITE_P (Names, ThreadNameFitting, ::testing::Values (
    FittedCase { "Short", "SPL ledger", "SPL ledger" },
    FittedCase { "ExactlyFifteenBytes", "update download", "update download" },
    FittedCase { "CutAfterFifteen", "TF 12:ResponseAvg", "TF 12:ResponseA" },
    FittedCase { "CutInAWord", "wave in Mikrofon", "wave in Mikrofo" },
    FittedCase { "TwoByteCharactersUpToFifteen", "wave in B\xc3\xbc\xc3\xbc\xc3\xbchne", "wave in B\xc3\xbc\xc3\xbc\xc3\xbc" },   // ü is two bytes
    FittedCase { "NoCharacterCutInTwo", "wave in Bu\xc3\xbc\xc3\xbc\xc3\xbchne", "wave in Bu\xc3\xbc\xc3\xbc" },
    FittedCase { "NoTrailingBlank", "RTA very long   tail", "RTA very long" }),
    [] (const ::testing::TestParamInfo<FittedCase>& info) { return std::string (info.param.name); });
}
