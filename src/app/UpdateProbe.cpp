/*
 * Fetches a small XML file on a background thread, takes one product's version, Windows payload
 * and release notes from it, and reports the outcome to a listener. run() passes the bytes from
 * fetchInfo() through the parser to parseUpdateInfo(), which fills the fields that isNewer() then
 * compares. These result fields have no lock; only the pointer to the active stream is guarded,
 * because stop() uses it from another thread.
 */
#include "app/UpdateProbe.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Numbers.h"
#include "app/OutsideXml.h"
#include "app/VantorConstants.h"

UpdateProbe::UpdateProbe (Listener& listenerToTell)
    : juce::Thread ("Update Probe"),
      listener (listenerToTell),
      ownVersion (vantor::getVersionText())
{
}

UpdateProbe::~UpdateProbe()
{
    // Waits without limit, because run() uses the fields and must have ended before they are
    // destroyed.
    stop (-1);
}

void UpdateProbe::start()
{
    // parseUpdateInfo() leaves the payload fields alone when it finds no Windows payload, so
    // without this reset old values would survive. The previous run must have ended by now.
    currentVersion.clear();
    payloadUrl.clear();
    payloadHash.clear();
    payloadSignature.clear();
    payloadSize = -1;
    releaseNotes.clear();
    startThread();
}

bool UpdateProbe::stop (int timeoutMs)
{
    // Set before the lock is taken: a fetch that registers its stream after the block below sees
    // the flag and does not connect, and one registered earlier is cancelled there.
    signalThreadShouldExit();
    {
        const juce::ScopedLock sl (streamLock);
        if (activeStream != nullptr)
            activeStream->cancel();
    }
    return waitForThreadToExit (timeoutMs);
}

juce::URL UpdateProbe::getUpdateInfoUrl()
{
    juce::String address;
    ConfigStore::getInstance()->getValue ({ ConfigKeys::Updater::section }, ConfigKeys::Updater::serverAddress, address, {});
    return juce::URL ("http://" + address + infoPath);
}

void UpdateProbe::run()
{
    const auto body = fetchInfo();
    const auto document = vantor::OutsideXml::parse (body.getData(), body.getSize());
    // Tested before the null check, so that an abandoned fetch, which comes back empty, is not
    // reported as an unreachable server.
    if (threadShouldExit())
        return;

    if (document == nullptr)
        return listener.updateServerUnreachable();

    const bool newer = parseUpdateInfo (document.get()) && isNewer();
    if (threadShouldExit())
        return;

    if (newer)
        listener.newVersionAvailable();
    else
        listener.upToDate();
}

juce::MemoryBlock UpdateProbe::fetchInfo()
{
    juce::WebInputStream stream (getUpdateInfoUrl(), false);
    stream.withNumRedirectsToFollow (5);
    {
        const juce::ScopedLock sl (streamLock);
        activeStream = &stream;
    }

    juce::MemoryBlock body;
    const bool connected = ! threadShouldExit() && stream.connect (nullptr);
    // Asks for one byte more than the limit, so a longer file shows up as 1048577 bytes and is
    // rejected instead of being cut at 1048576.
    if (connected)
        stream.readIntoMemoryBlock (body, maxInfoBytes + 1);
    const bool complete = connected && ! stream.isError() && body.getSize() <= (size_t) maxInfoBytes;

    {
        const juce::ScopedLock sl (streamLock);
        // The stream is local, so the pointer has to be cleared before the return destroys it.
        activeStream = nullptr;
    }
    return complete ? body : juce::MemoryBlock();
}

bool UpdateProbe::parseUpdateInfo (const juce::XmlElement* root)
{
    if (root == nullptr)
        return false;

    const juce::XmlElement* product = nullptr;
    for (auto* child : root->getChildIterator())
    {
        if (child->getStringAttribute ("name") == productName)
        {
            product = child;
            break;
        }
    }
    if (product == nullptr)
        return false;

    currentVersion = product->getStringAttribute ("currentVersion");

    bool payloadFound = false;
    // The platform list is found by position, as the product's first child whatever its tag; the
    // releases are found by tag.
    if (auto* platforms = product->getFirstChildElement())
    {
        for (auto* platform : platforms->getChildIterator())
        {
            if (platform->getStringAttribute ("name") != "Windows")
                continue;
            if (auto* payload = platform->getChildByName ("payload"))
            {
                payloadUrl = payload->getAllSubText().trim();
                payloadHash = payload->getStringAttribute ("sha256");
                payloadSignature = payload->getStringAttribute ("signature");
                payloadSize = vantor::Numbers::parseByteCount (payload->getStringAttribute ("size"));
                payloadFound = true;
            }
            break;
        }
    }

    // Each version: its title and a blank line, its notes one per line, and a blank line
    // after the notes when there were any.
    bool versionFound = false;
    juce::String notes;
    if (auto* releases = product->getChildByName ("releases"))
    {
        for (auto* version : releases->getChildWithTagNameIterator ("version"))
        {
            versionFound = true;
            notes << version->getStringAttribute ("title") << "\n\n";

            bool anyNote = false;
            for (auto* note : version->getChildWithTagNameIterator ("note"))
            {
                notes << note->getAllSubText() << "\n";
                anyNote = true;
            }
            if (anyNote)
                notes << "\n";
        }
    }
    releaseNotes = notes;

    return payloadFound && versionFound;
}

bool UpdateProbe::isNewer() const
{
    const auto own = juce::StringArray::fromTokens (ownVersion, ".", {});
    const auto published = juce::StringArray::fromTokens (currentVersion, ".", {});

    // The last field of the shorter version never takes part: published versions have
    // always been compared this way.
    const int fieldsCompared = juce::jmin (own.size(), published.size()) - 1;
    for (int i = 0; i < fieldsCompared; ++i)
    {
        const int ownField = vantor::Numbers::parseLeadingInt (own[i]);
        const int publishedField = vantor::Numbers::parseLeadingInt (published[i]);
        if (ownField != publishedField)
            return publishedField > ownField;
    }
    return false;
}
