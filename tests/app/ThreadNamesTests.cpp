// Thread names cut to what the system keeps.

#include "app/ThreadNames.h"

#include <gtest/gtest.h>

namespace
{
struct FittedCase
{
    const char* utf8;
    const char* expectedUtf8;
};

class ThreadNameFitting : public ::testing::TestWithParam<FittedCase> {};

TEST_P (ThreadNameFitting, KeepsAtMostFifteenBytesAndNoBrokenCharacter)
{
    const auto fitted = ThreadNames::fitted (juce::String::fromUTF8 (GetParam().utf8));
    EXPECT_EQ (fitted, juce::String::fromUTF8 (GetParam().expectedUtf8));
    EXPECT_LE ((int) fitted.getNumBytesAsUTF8(), ThreadNames::maximumBytes);
}

INSTANTIATE_TEST_SUITE_P (Names, ThreadNameFitting, ::testing::Values (
    FittedCase { "SPL ledger", "SPL ledger" },
    FittedCase { "update download", "update download" },           // exactly fifteen bytes
    FittedCase { "TF 12:ResponseAvg", "TF 12:ResponseA" },
    FittedCase { "wave in Mikrofon", "wave in Mikrofo" },
    FittedCase { "wave in B\xc3\xbc\xc3\xbc\xc3\xbchne", "wave in B\xc3\xbc\xc3\xbc\xc3\xbc" },   // 15 bytes: ü is two
    FittedCase { "wave in Bu\xc3\xbc\xc3\xbc\xc3\xbchne", "wave in Bu\xc3\xbc\xc3\xbc" },         // the third ü would cut in two
    FittedCase { "RTA very long   tail", "RTA very long" }));         // no trailing blank
}
