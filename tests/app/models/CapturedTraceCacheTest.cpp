// Captured-trace infos and the per-tab cache: what is remembered and how it is written.

#include "app/GroupCapturedTraceCache.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// These tests fill a cache of per-trace settings that is grouped by tab id, write it to XML and
// read it back. A tab is selected first, and the path-based setters and lookups then work on that
// tab's entries. The checks cover the written form of the id, which entries are left out of the
// section, how single entries are parsed and how tabs stay separate. Reading a section leaves no
// tab selected, so a lookup after a restore needs a new selection first.
const juce::uint8 tabBytes[16] { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10 };
// A fixed id makes the written text predictable: sixteen bytes at two hex digits each give the
// thirty-two characters expected below.
const juce::Uuid tabId (tabBytes);

TEST (GroupCapturedTraceCache, GroupIdIs32LowerCaseHexDigitsAndReadsBack)
{
    GroupCapturedTraceCache cache;
    cache.selectGroup (tabId);
    cache.setOffset ("/t/a.srf", -3.25f);
    cache.setInverted ("/t/b.trf", true);

    const auto section = cache.toXml();
    ASSERT_NE (section, nullptr);
    EXPECT_EQ (section->getTagName(), "capturedTraceCache");
    const auto* group = section->getChildByName ("groupTraceInfos")->getChildByName ("groupTraceInfo");
    ASSERT_NE (group, nullptr);
    const auto groupId = group->getChildByName ("groupId")->getAllSubText();
    EXPECT_EQ (groupId, "0123456789abcdeffedcba9876543210");
    // The anchored pattern rules out dashes, braces and upper-case letters, whatever the id's
    // value.
    EXPECT_TRUE (std::regex_match (groupId.toStdString(), std::regex ("^[0-9a-f]{32}$")));

    GroupCapturedTraceCache restored;
    const auto reparsed = juce::parseXML (section->toString());
    restored.fromXml (reparsed.get());
    EXPECT_EQ (restored.findInfo ("/t/a.srf"), nullptr);   // no tab is current after reading

    // The same id in upper case and with a dash still selects the group, because parsing ignores
    // the letter case and the separator.
    restored.selectGroup (juce::Uuid ("0123456789ABCDEF-FEDCBA9876543210"));
    const auto* a = restored.findInfo ("/t/a.srf");
    const auto* b = restored.findInfo ("/t/b.trf");
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_FLOAT_EQ (a->getOffset(), -3.25f);
    // Only the offset was set for this path, so 1 is the plot number an entry gets when a setter
    // creates it.
    EXPECT_EQ (a->getPlotNumber(), 1);
    EXPECT_TRUE (b->isInverted());
    EXPECT_EQ (restored.findInfo ("/t/A.srf"), nullptr);   // paths compare case-sensitively
}

TEST (GroupCapturedTraceCache, OnlyInfosWorthRememberingAreWritten)
{
    struct Case
    {
        const char* name;
        std::function<void (GroupCapturedTraceCache&)> fill;
        // Whether toXml gives a section at all, which is separate from how many infos that section
        // holds.
        bool expectSection;
        int expectedInfos;
    };
    // A cache that never had a tab selected still gives a section, with no infos in it, while a
    // selected tab with nothing worth keeping gives null. One value off its default is enough to
    // keep an entry: in "plotTwo" the path with plot 2 is written and the one with plot 1 is
    // dropped, which leaves one info.
    const Case cases[] {
        { "noGroupGivesEmptySection", [] (auto&) {}, true, 0 },
        { "groupAtDefaultsGivesNone", [] (auto& c) { c.selectGroup (tabId); c.setInfo ("/t/a", 1, 0.0f, "", false); }, false, 0 },
        { "inversionAlone", [] (auto& c) { c.selectGroup (tabId); c.setInverted ("/t/a", true); }, true, 1 },
        { "weightingAlone", [] (auto& c) { c.selectGroup (tabId); c.setWeightingName ("/t/a", "A"); }, true, 1 },
        { "plotTwo", [] (auto& c) { c.selectGroup (tabId); c.setPlotNumber ("/t/a", 2); c.setPlotNumber ("/t/b", 1); }, true, 1 },
        { "emptyPathSkipped", [] (auto& c) { c.selectGroup (tabId); c.setInverted ("", true); }, false, 0 },
        { "noCurrentGroupDoesNothing", [] (auto& c) { c.setInverted ("/t/a", true); }, true, 0 },
    };

    for (const auto& c : cases)
    {
        GroupCapturedTraceCache cache;
        c.fill (cache);
        const auto section = cache.toXml();
        EXPECT_EQ (section != nullptr, c.expectSection) << c.name;
        if (section == nullptr)
            continue;

        // Summed over the groups; a section without the "groupTraceInfos" element counts as zero.
        int infos = 0;
        if (auto* groups = section->getChildByName ("groupTraceInfos"))
            for (auto* group : groups->getChildIterator())
                infos += group->getChildByName ("capturedTraceInfos")->getNumChildElements();
        EXPECT_EQ (infos, c.expectedInfos) << c.name;
    }
}

TEST (GroupCapturedTraceCache, InversionAloneIsReadBack)
{
    const auto element = juce::parseXML ("<capturedTraceInfo><path>/t/x.srf</path><plotNumber>1</plotNumber>"
                                         "<offset>0</offset><weightingName/><inverted>1</inverted></capturedTraceInfo>");
    const auto info = CapturedTraceInfo::fromXml (*element);
    ASSERT_NE (info, nullptr);
    EXPECT_TRUE (info->isInverted());
    EXPECT_EQ (info->getPath(), "/t/x.srf");

    // A path with plot number 1 and nothing else carries no setting worth keeping, so parsing
    // gives null.
    const auto nothing = juce::parseXML ("<capturedTraceInfo><path>/t/x.srf</path><plotNumber>1</plotNumber></capturedTraceInfo>");
    EXPECT_EQ (CapturedTraceInfo::fromXml (*nothing), nullptr);
    // Without a path the entry is refused, even though its inversion alone would have kept it.
    const auto noPath = juce::parseXML ("<capturedTraceInfo><inverted>1</inverted></capturedTraceInfo>");
    EXPECT_EQ (CapturedTraceInfo::fromXml (*noPath), nullptr);

    // A wrapper holding the info as its child is read too.
    const auto wrapped = juce::parseXML ("<w><capturedTraceInfo><path>p</path><offset>1.5</offset></capturedTraceInfo></w>");
    const auto fromWrapper = CapturedTraceInfo::fromXml (*wrapped);
    ASSERT_NE (fromWrapper, nullptr);
    EXPECT_FLOAT_EQ (fromWrapper->getOffset(), 1.5f);
    // A missing plot number reads as 0 here, unlike the 1 of an entry created by a setter.
    EXPECT_EQ (fromWrapper->getPlotNumber(), 0);
}

TEST (GroupCapturedTraceCache, SelectingKeepsEachTabApartAndSettersUpdateInPlace)
{
    GroupCapturedTraceCache cache;
    // A default-constructed Uuid is newly generated, so it differs from the fixed tab id.
    const juce::Uuid other;
    cache.selectGroup (tabId);
    cache.setInfo ("/t/a", 2, 1.0f, "B", true);
    // Replaces the offset 1.0 with 4.0 in the existing entry; plot 2 and weighting "B" must
    // survive.
    cache.setOffset ("/t/a", 4.0f);
    cache.selectGroup (other);
    EXPECT_EQ (cache.findInfo ("/t/a"), nullptr);
    cache.selectGroup (tabId);
    const auto* info = cache.findInfo ("/t/a");
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getPlotNumber(), 2);
    EXPECT_FLOAT_EQ (info->getOffset(), 4.0f);
    EXPECT_EQ (info->getWeightingName(), "B");

    // Reading a null section empties the cache.
    cache.fromXml (nullptr);
    // Selected again so that the null lookup shows the entry is gone, and not merely that no tab
    // is current.
    cache.selectGroup (tabId);
    EXPECT_EQ (cache.findInfo ("/t/a"), nullptr);
}
}
