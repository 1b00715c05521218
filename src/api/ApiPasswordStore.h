#pragma once

#include <juce_cryptography/juce_cryptography.h>

/** The stored form of the API password, and the key pair that protects it.

    The password is kept in the configuration as "ApiPassword": its UTF-8 bytes and one NUL
    read as a number (first byte least significant), raised with the public half of an RSA
    key pair (256-bit modulus), written as the framework's base-64 text of the result's bytes;
    the empty password is stored as empty text. Reading reverses this with the private half.

    The key pair belongs to the installation: it is made once, from the system's random
    source, into a file of the data folder that only the user may read or write (0600), and
    is never part of the program or of the configuration. A stored value is readable only
    with the pair that wrote it. */
class ApiPasswordStore
{
public:
    /** The key pair of this file, made and written when the file is missing or unreadable. */
    explicit ApiPasswordStore (const juce::File& keyFile);

    /** The installation's key file: "ApiPasswordKey" in the data folder. */
    static juce::File getDefaultKeyFile();

    /** False when the key pair could neither be read nor made (nothing can be stored then). */
    bool isValid() const { return valid; }

    /** The stored text of the password; empty for the empty password or without keys. */
    juce::String protect (const juce::String& password) const;
    /** The password of a stored text; empty for empty, damaged or foreign text. */
    juce::String reveal (const juce::String& stored) const;

private:
    bool readKeys (const juce::File& keyFile);
    bool makeKeys (const juce::File& keyFile);

    juce::RSAKey publicKey, privateKey;
    bool valid = false;
};
