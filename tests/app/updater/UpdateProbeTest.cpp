// The update-information file: what the probe reads from it and when it counts as complete.

#include "app/UpdateProbe.h"

#include "UpdaterTestSupport.h"

namespace
{
// Feeds update-information documents straight to UpdateProbe::parseUpdateInfo, with no server
// involved, and checks its result and what the getters hold afterwards. The documents come from
// UpdateInfo::toXml; where its switches cannot express a case, the test edits the XML tree or the
// text. Most cases go through parse(), which copies the results out of a short-lived probe, while
// the first test keeps its probe so it can parse several documents in a row. A probe needs a
// listener, so this one ignores every call.
struct SilentListener : UpdateProbe::Listener
{
    void newVersionAvailable() override {}
    void upToDate() override {}
    void updateServerUnreachable() override {}
};

struct ParsedInfo
{
    bool complete;
    juce::String version, url, notes;
};

ParsedInfo parse (const juce::String& xml)
{
    SilentListener listener;
    UpdateProbe probe (listener);
    const auto document = juce::parseXML (xml);
    // Must run before the getters below, which read what parsing stored in the probe. The results
    // are returned by value because probe and document end with this function.
    const bool complete = probe.parseUpdateInfo (document.get());
    return { complete, probe.getCurrentVersion(), probe.getPayloadUrl(), probe.getReleaseNotes() };
}

TEST (UpdateProbe, ReadsVersionPayloadAndSignatureOfTheProduct)
{
    vantor::test::UpdateInfo info;
    info.payloadUrl = "http://example.invalid/downloads/setup.exe";
    info.sha256 = "ab12";
    info.signature = "cd34";

    SilentListener listener;
    UpdateProbe probe (listener);
    const auto document = juce::parseXML (info.toXml());
    ASSERT_TRUE (probe.parseUpdateInfo (document.get()));
    EXPECT_EQ (probe.getCurrentVersion(), "8.2.3.0");
    EXPECT_EQ (probe.getPayloadUrl(), "http://example.invalid/downloads/setup.exe");
    EXPECT_EQ (probe.getPayloadHash(), "ab12");
    EXPECT_EQ (probe.getPayloadSignature(), "cd34");
    // size is still empty, so toXml writes no size attribute, and -1 means that no length is
    // known.
    EXPECT_EQ (probe.getPayloadSize(), -1);
    // This version is nowhere in the document; it is the program's own and has to change here
    // along with it.
    EXPECT_EQ (probe.getOwnVersion(), "8.2.2.1");

    struct Case { const char* size; juce::int64 bytes; };
    // A negative number, a number with a unit and one too large for 64 bits (20 digits, where the
    // maximum has 19) all give -1, yet the document still counts as complete.
    for (const auto& c : { Case { "123456", 123456 }, Case { "-5", -1 }, Case { "12 MB", -1 }, Case { "99999999999999999999", -1 } })
    {
        info.size = c.size;
        // The same probe parses again, so the second case also shows that 123456 from the first
        // does not linger.
        ASSERT_TRUE (probe.parseUpdateInfo (juce::parseXML (info.toXml()).get()));
        EXPECT_EQ (probe.getPayloadSize(), c.bytes) << c.size;
    }
}

TEST (UpdateProbe, ReleaseNotesHaveTitleBlankLineNotesAndABlankLineAfterNotes)
{
    vantor::test::UpdateInfo info;
    info.releases = { { "Version 8.2.3.0", "Faster start", "New skins" },
                      { "Version 8.2.2.5", "Fixed export", "Fixed meters" },
                      { "Version 8.2.2.4" } };

    // Each title is followed by an empty line, each note by a line end, and a further line end
    // closes the notes. A release without notes ends after the title's empty line, so the last one
    // has two line ends, not three.
    EXPECT_EQ (parse (info.toXml()).notes,
               "Version 8.2.3.0\n\nFaster start\nNew skins\n\n"
               "Version 8.2.2.5\n\nFixed export\nFixed meters\n\n"
               "Version 8.2.2.4\n\n");
}

TEST (UpdateProbe, InformationIsCompleteOnlyWithProductWindowsPayloadAndAVersion)
{
    const auto withoutPayloadChild = [] {
        vantor::test::UpdateInfo info;
        auto xml = juce::parseXML (info.toXml());
        // The first child of the product is its platforms element, because toXml creates that
        // before the releases.
        auto* platforms = xml->getChildByAttribute ("name", "Vantor v8")->getFirstChildElement();
        platforms->getChildByAttribute ("name", "Windows")->deleteAllChildElements();
        return xml->toString();
    };
    const auto windowsOutsideFirstChild = [] {
        vantor::test::UpdateInfo info;
        info.withWindowsPayload = false;
        auto xml = juce::parseXML (info.toXml());
        auto* product = xml->getChildByAttribute ("name", "Vantor v8");
        // This Windows entry has a payload and a URL; only its place is wrong, in a child that
        // comes after platforms and releases.
        auto* windows = product->createNewChildElement ("downloads")->createNewChildElement ("platform");
        windows->setAttribute ("name", "Windows");
        windows->createNewChildElement ("payload")->addTextElement ("http://example.invalid/setup.exe");
        return xml->toString();
    };
    const auto emptyPayload = [] {
        vantor::test::UpdateInfo info;
        return info.toXml();
    };
    const auto noProduct = [] {
        vantor::test::UpdateInfo info;
        // The quotes limit the replacement to the whole name attribute, so the document keeps two
        // products, neither of them the wanted one.
        return info.toXml().replace ("\"Vantor v8\"", "\"Vantor v9\"");
    };

    struct Case
    {
        const char* name;
        std::function<juce::String()> xml;
        bool complete;
    };
    // Several incomplete cases leave the payload URL empty. They prove their point only because
    // the second row shows that an empty payload alone does not make the information incomplete.
    const Case cases[] = {
        { "complete", [] { vantor::test::UpdateInfo info; info.payloadUrl = "http://x.invalid/a.exe"; return info.toXml(); }, true },
        { "an empty payload still counts", emptyPayload, true },
        { "no Windows element", [] { vantor::test::UpdateInfo info; info.withWindowsPayload = false; return info.toXml(); }, false },
        { "Windows element without payload", withoutPayloadChild, false },
        { "Windows element outside the first child", windowsOutsideFirstChild, false },
        { "no releases", [] { vantor::test::UpdateInfo info; info.withReleases = false; return info.toXml(); }, false },
        { "releases without a version", [] { vantor::test::UpdateInfo info; info.releases.clear(); return info.toXml(); }, false },
        { "no product element", noProduct, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto parsed = parse (c.xml());
        EXPECT_EQ (parsed.complete, c.complete);
    }
}
}
