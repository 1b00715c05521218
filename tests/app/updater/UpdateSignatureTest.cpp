// The publisher's signature over version, URL and installer hash.

#include "app/UpdateSignature.h"

#include "UpdaterTestSupport.h"

namespace
{
// Checks vantor::UpdateSignature from the inside out: the text that is signed, the RSA signature
// over that text, and a downloaded file whose hash is part of it. Signatures come from the test
// support's own signer, not from the code under test. This version and URL go into every signed
// text, so the cases differ only in key, text, hash, signature or file.
const juce::String version { "8.2.3.0" };
const juce::String url { "http://updates.invalid/downloads/setup.exe" };

TEST (UpdateSignature, SignedTextIsVersionUrlAndLowerCaseHashOnLines)
{
    // Only the hash is lower-cased; version and URL stay as given, and no line end follows the
    // last line.
    EXPECT_EQ (vantor::UpdateSignature::signedText (version, url, "ABCDEF"),
               "8.2.3.0\nhttp://updates.invalid/downloads/setup.exe\nabcdef");
}

TEST (UpdateSignature, AcceptsOnlyThePublishersSignatureOfThatText)
{
    const auto publisher = vantor::test::publisherKey();
    // Gives 64 hex digits, the length of a SHA-256 hash.
    const auto text = vantor::test::publisherText (version, url, juce::String::repeatedString ("0f", 32));
    const auto good = vantor::test::sign (publisher.privateKey, text);

    juce::BigInteger modulus;
    // The key text is exponent, comma, modulus in hex, so the modulus is what follows the comma.
    modulus.parseString (publisher.publicKey.fromFirstOccurrenceOf (",", false, false), 16);
    auto flipped = good;
    // A last digit 0 becomes 1 and any other becomes 0, so the result always differs from the good
    // signature in exactly one digit.
    flipped = flipped.dropLastCharacters (1) + (flipped.getLastCharacter() == '0' ? "1" : "0");

    struct Case
    {
        const char* name;
        juce::String key, text, signature;
        bool valid;
    };
    // Each failing row departs from the first in its key, text or signature.
    // BigInteger::parseString skips characters that are not hex digits, so "zz" plus the good
    // signature would read as the same number unless the text is checked first. In the last row
    // the modulus c5 is 197, a single byte, which cannot hold a 32-byte digest.
    const Case cases[] = {
        { "the publisher's signature", publisher.publicKey, text, good, true },
        { "upper-case digits", publisher.publicKey, text, good.toUpperCase(), true },
        { "another text", publisher.publicKey, text + "x", good, false },
        { "another key's signature", publisher.publicKey, text, vantor::test::sign (vantor::test::otherKey().privateKey, text), false },
        { "checked with another key", vantor::test::otherKey().publicKey, text, good, false },
        { "one digit changed", publisher.publicKey, text, flipped, false },
        { "letters the parser would skip", publisher.publicKey, text, "zz" + good, false },
        { "the modulus itself", publisher.publicKey, text, modulus.toString (16), false },
        { "zero", publisher.publicKey, text, "0", false },
        { "empty signature", publisher.publicKey, text, {}, false },
        { "no key", {}, text, good, false },
        { "key without modulus", publisher.publicKey.upToFirstOccurrenceOf (",", false, false), text, good, false },
        { "key too short for the digest", "10001,c5", text, "3", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (vantor::UpdateSignature::verifySignature (c.key, c.text, c.signature), c.valid);
    }
}

TEST (UpdateSignature, DownloadMustMatchTheAnnouncedHash)
{
    vantor::test::ScopedFreshHome home;
    const auto file = home.getHome().getChildFile ("setup.exe");
    ASSERT_TRUE (file.replaceWithText ("installer bytes"));

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // Hashed from the loaded bytes, so the next line compares hashFile with a separate
    // computation.
    const auto hash = vantor::test::sha256Of (bytes);
    EXPECT_EQ (vantor::UpdateSignature::hashFile (file), hash);

    const auto publisher = vantor::test::publisherKey();
    const auto signature = vantor::test::sign (publisher.privateKey, vantor::test::publisherText (version, url, hash));
    // The signature covers the lower-case hash while the upper-case one is passed in, so case must
    // matter neither against the file nor in the signed text.
    EXPECT_TRUE (vantor::UpdateSignature::verifyDownload (file, version, url, hash.toUpperCase(), signature, publisher.publicKey));

    ASSERT_TRUE (file.replaceWithText ("other bytes"));
    // Signature and announced hash still belong together here; only the file's content has
    // changed, so the refusal must come from hashing the file.
    EXPECT_FALSE (vantor::UpdateSignature::verifyDownload (file, version, url, hash, signature, publisher.publicKey));
    EXPECT_FALSE (vantor::UpdateSignature::verifyDownload (home.getHome().getChildFile ("missing.exe"), version, url, hash,
                                                           signature, publisher.publicKey));
}
}
