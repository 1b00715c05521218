#pragma once

#include <juce_core/juce_core.h>

/** The check that a downloaded installer is the one its publisher released.

    The update-information file announces, on the installer's "payload" element, the
    installer's SHA-256 (attribute "sha256", 64 hexadecimal digits) and the publisher's
    signature over it (attribute "signature", hexadecimal). The signed text is the published
    version, the installer URL and the lower-case hash, each followed by a line feed except
    the last ("8.2.3.0\nhttp://host/setup.exe\n3f2a..."), taken as UTF-8. The signature is
    RSA with PKCS #1 v1.5 padding over SHA-256 of that text, made with the publisher's
    private key; the program holds the public key as a setting, in the text form of
    juce::RSAKey ("exponent,modulus", hexadecimal).

    Costs one pass over the file and one public-key operation; call it on a worker thread
    for large installers. Every malformed input (key, hash or signature text) fails the
    check; nothing throws. */
namespace vantor::UpdateSignature
{
/** SHA-256 of the file's bytes as 64 lower-case hexadecimal digits; empty when the file
    cannot be read. */
juce::String hashFile (const juce::File& file);

/** The text the publisher signs. */
juce::String signedText (const juce::String& version, const juce::String& url, const juce::String& sha256Hex);

/** True when signatureHex is a valid signature of text under publicKey. */
bool verifySignature (const juce::String& publicKey, const juce::String& text, const juce::String& signatureHex);

/** True when the file's hash equals the announced hash and the signature covers the
    version, the URL and that hash. */
bool verifyDownload (const juce::File& file,
                     const juce::String& version,
                     const juce::String& url,
                     const juce::String& announcedSha256,
                     const juce::String& signatureHex,
                     const juce::String& publicKey);
}
