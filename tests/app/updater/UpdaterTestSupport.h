#pragma once

// Helpers of the updater tests: the test publisher's keys, an independent signer, and the
// update-information file as the server publishes it.

#include "TestSupport.h"

#include <juce_cryptography/juce_cryptography.h>

namespace vantor::test
{
/** A test key pair from the suite's data: the public and the private key in the text form
    of juce::RSAKey. Made for these tests only. */
struct KeyPair
{
    juce::String publicKey, privateKey;
};

inline KeyPair loadKeyPair (const juce::String& fileName)
{
    juce::StringArray lines;
    testDataFile (VANTOR_TEST_DATA_DIR, fileName).readLines (lines);
    return { lines[0].trim(), lines[1].trim() };
}

inline KeyPair publisherKey() { return loadKeyPair ("publisher-key.txt"); }
inline KeyPair otherKey()     { return loadKeyPair ("other-key.txt"); }

/** RSA PKCS #1 v1.5 over SHA-256, written apart from the program's check so that a shared
    mistake cannot hide: 00 01 ff..ff 00, the DigestInfo of SHA-256, the digest. */
inline juce::String sign (const juce::String& privateKey, const juce::String& text)
{
    juce::BigInteger modulus;
    modulus.parseString (privateKey.fromFirstOccurrenceOf (",", false, false), 16);
    const int keyBytes = (modulus.getHighestBit() + 8) / 8;

    juce::String encoded ("0001");
    for (int i = 0; i < keyBytes - 3 - 19 - 32; ++i)
        encoded << "ff";
    encoded << "00" << "3031300d060960864801650304020105000420" << juce::SHA256 (text.toUTF8()).toHexString();

    juce::BigInteger value;
    value.parseString (encoded, 16);
    juce::RSAKey (privateKey).applyToValue (value);
    return value.toString (16);
}

/** "version\nurl\nhash", the text the publisher signs. */
inline juce::String publisherText (const juce::String& version, const juce::String& url, const juce::String& sha256)
{
    return version + "\n" + url + "\n" + sha256;
}

inline juce::String sha256Of (const juce::MemoryBlock& bytes)
{
    return juce::SHA256 (bytes).toHexString();
}

/** What one update-information file says. */
struct UpdateInfo
{
    juce::String version { "8.2.3.0" };
    bool withWindowsPayload = true;
    juce::String payloadUrl;
    juce::String sha256;
    juce::String signature;
    /** The payload's announced length ("size"); empty for none. */
    juce::String size;
    bool withReleases = true;
    /** Per released version: its title, then its notes. */
    std::vector<juce::StringArray> releases { { "8.2.3.0", "Faster start", "New skins" } };

    juce::String toXml() const
    {
        juce::XmlElement root ("updates");
        auto* other = root.createNewChildElement ("product");
        other->setAttribute ("name", "Vantor Veyl");
        other->setAttribute ("currentVersion", "9.9.9.9");

        auto* product = root.createNewChildElement ("product");
        product->setAttribute ("name", "Vantor v8");
        product->setAttribute ("currentVersion", version);

        auto* platforms = product->createNewChildElement ("platforms");
        auto* mac = platforms->createNewChildElement ("platform");
        mac->setAttribute ("name", "Mac");
        mac->createNewChildElement ("payload")->addTextElement ("http://127.0.0.1:1/mac.dmg");
        if (withWindowsPayload)
        {
            auto* windows = platforms->createNewChildElement ("platform");
            windows->setAttribute ("name", "Windows");
            auto* payload = windows->createNewChildElement ("payload");
            if (sha256.isNotEmpty())
                payload->setAttribute ("sha256", sha256);
            if (signature.isNotEmpty())
                payload->setAttribute ("signature", signature);
            if (size.isNotEmpty())
                payload->setAttribute ("size", size);
            payload->addTextElement (payloadUrl);
        }

        if (withReleases)
        {
            auto* releasesElement = product->createNewChildElement ("releases");
            for (const auto& release : releases)
            {
                auto* version = releasesElement->createNewChildElement ("version");
                version->setAttribute ("title", release[0]);
                for (int i = 1; i < release.size(); ++i)
                    version->createNewChildElement ("note")->addTextElement (release[i]);
            }
        }
        return root.toString();
    }
};
}
