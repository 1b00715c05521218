#include "app/UpdateSignature.h"

#include <juce_cryptography/juce_cryptography.h>

namespace vantor::UpdateSignature
{
namespace
{
constexpr int sha256Bytes = 32;

// DER prefix of the DigestInfo that names SHA-256 (PKCS #1, section 9.2).
constexpr juce::uint8 sha256DigestInfo[] = { 0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                             0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20 };

// 0x00 0x01, at least eight 0xff, 0x00, DigestInfo and the digest.
constexpr int minimumKeyBytes = 3 + 8 + (int) sizeof (sha256DigestInfo) + sha256Bytes;

bool isHexText (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789abcdefABCDEF");
}

juce::BigInteger fromHex (const juce::String& hex)
{
    juce::BigInteger value;
    value.parseString (hex, 16);
    return value;
}

/** The PKCS #1 v1.5 encoded message of the text's digest for a key of keyBytes bytes,
    as a number (its leading zero byte keeps it below the modulus). */
juce::BigInteger encodeDigest (const juce::String& text, int keyBytes)
{
    const juce::SHA256 digest (text.toUTF8());
    const auto hash = digest.getRawData();

    juce::MemoryOutputStream bytes;
    bytes.writeByte (0x00);
    bytes.writeByte (0x01);
    bytes.writeRepeatedByte (0xff, (size_t) (keyBytes - 3 - (int) sizeof (sha256DigestInfo) - sha256Bytes));
    bytes.writeByte (0x00);
    bytes.write (sha256DigestInfo, sizeof (sha256DigestInfo));
    bytes << hash;

    return fromHex (juce::String::toHexString (bytes.getData(), (int) bytes.getDataSize(), 0));
}
}

juce::String hashFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    return juce::SHA256 (in).toHexString();
}

juce::String signedText (const juce::String& version, const juce::String& url, const juce::String& sha256Hex)
{
    return version + "\n" + url + "\n" + sha256Hex.toLowerCase();
}

bool verifySignature (const juce::String& publicKey, const juce::String& text, const juce::String& signatureHex)
{
    const auto exponentHex = publicKey.upToFirstOccurrenceOf (",", false, false).trim();
    const auto modulusHex = publicKey.fromFirstOccurrenceOf (",", false, false).trim();
    const auto signature = signatureHex.trim();

    // The framework's hexadecimal parser skips characters it does not know, so every text
    // is checked first: "zz01" must not read as 1.
    if (! isHexText (exponentHex) || ! isHexText (modulusHex) || ! isHexText (signature))
        return false;

    const auto modulus = fromHex (modulusHex);
    const int keyBytes = (modulus.getHighestBit() + 8) / 8;
    if (keyBytes < minimumKeyBytes || fromHex (exponentHex).isZero())
        return false;

    // A value at or above the modulus would be split into blocks by the key class.
    auto value = fromHex (signature);
    if (value.isZero() || value.compare (modulus) >= 0)
        return false;

    const juce::RSAKey key (exponentHex + "," + modulusHex);
    return key.applyToValue (value) && value == encodeDigest (text, keyBytes);
}

bool verifyDownload (const juce::File& file,
                     const juce::String& version,
                     const juce::String& url,
                     const juce::String& announcedSha256,
                     const juce::String& signatureHex,
                     const juce::String& publicKey)
{
    const auto announced = announcedSha256.trim().toLowerCase();
    if (announced.length() != 2 * sha256Bytes || ! isHexText (announced))
        return false;

    const auto actual = hashFile (file);
    return actual == announced && verifySignature (publicKey, signedText (version, url, announced), signatureHex);
}
}
