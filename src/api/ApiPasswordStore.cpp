#include "ApiPasswordStore.h"

#include "api/wire/ApiWire.h"
#include "app/OutsideText.h"
#include "app/VantorConstants.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int modulusBits = 256;

bool fillFromSystemRandom (void* buffer, size_t size)
{
    auto* bytes = static_cast<char*> (buffer);
    size_t filled = 0;
    while (filled < size)
    {
        const auto count = ::getrandom (bytes + filled, size - filled, 0);
        if (count <= 0)
            return false;
        filled += (size_t) count;
    }
    return true;
}

/** Writes the text into a new file that only the user can read, then moves it over the target. */
bool writePrivateFile (const juce::File& target, const juce::String& text)
{
    target.getParentDirectory().createDirectory();
    const auto temporary = target.getSiblingFile (target.getFileName() + ".tmp" + juce::String::toHexString (juce::Random().nextInt()));
    const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    size_t written = 0;
    while (written < size)
    {
        const auto count = ::write (fd, bytes + written, size - written);
        if (count <= 0)
            break;
        written += (size_t) count;
    }
    const bool ok = written == size && ::fsync (fd) == 0;
    ::close (fd);

    if (ok && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;
    temporary.deleteFile();
    return false;
}

bool roundTrips (const juce::RSAKey& publicKey, const juce::RSAKey& privateKey)
{
    juce::BigInteger value (0x5A17C0DE);
    return publicKey.applyToValue (value) && privateKey.applyToValue (value) && value == juce::BigInteger (0x5A17C0DE);
}
}

ApiPasswordStore::ApiPasswordStore (const juce::File& keyFile)
{
    valid = readKeys (keyFile) || makeKeys (keyFile);
}

juce::File ApiPasswordStore::getDefaultKeyFile()
{
    return vantor::getDataFolder().getChildFile ("ApiPasswordKey");
}

bool ApiPasswordStore::readKeys (const juce::File& keyFile)
{
    // Two hexadecimal numbers of a 256-bit key are far below this; anything else is no key file.
    constexpr juce::int64 maxKeyFileBytes = 4096;
    juce::String text;
    if (! vantor::OutsideText::readFile (keyFile, maxKeyFileBytes, text))
        return false;

    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings();
    if (lines.size() != 2)
        return false;

    publicKey = juce::RSAKey (lines[0].trim());
    privateKey = juce::RSAKey (lines[1].trim());
    if (! publicKey.isValid() || ! privateKey.isValid() || ! roundTrips (publicKey, privateKey))
        return false;

    // A file that others could read is tightened to the user alone.
    ::chmod (keyFile.getFullPathName().toRawUTF8(), 0600);
    return true;
}

bool ApiPasswordStore::makeKeys (const juce::File& keyFile)
{
    int seeds[16] {};
    if (! fillFromSystemRandom (seeds, sizeof (seeds)))
        return false;

    juce::RSAKey::createKeyPair (publicKey, privateKey, modulusBits, seeds, (int) std::size (seeds));
    if (! roundTrips (publicKey, privateKey))
        return false;
    return writePrivateFile (keyFile, publicKey.toString() + "\n" + privateKey.toString() + "\n");
}

juce::String ApiPasswordStore::protect (const juce::String& password) const
{
    if (! valid)
        return {};

    // With the key's small public exponent, a short text's value raised to it stays below the
    // modulus: the stored value would be a plain power of the password, whose root anyone can
    // take. Random bytes after the terminating zero lift the value to just below the modulus;
    // reveal() reads up to the zero, so values stored without them still read.
    constexpr size_t paddedSize = modulusBits / 8 - 2;
    if (password.isEmpty())
        return {};
    juce::MemoryBlock bytes (password.toRawUTF8(), password.getNumBytesAsUTF8() + 1);
    if (bytes.getSize() < paddedSize)
    {
        const auto used = bytes.getSize();
        bytes.setSize (paddedSize);
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        if (! fillFromSystemRandom (data + used, paddedSize - used))
            return {};
        data[paddedSize - 1] |= 1;   // the highest byte, never zero
    }
    juce::BigInteger value;
    value.loadFromMemoryBlock (bytes);
    if (value.isZero() || ! publicKey.applyToValue (value))
        return {};
    return value.toMemoryBlock().toBase64Encoding();
}

juce::String ApiPasswordStore::reveal (const juce::String& stored) const
{
    juce::MemoryBlock bytes;
    if (! valid || stored.isEmpty() || ! bytes.fromBase64Encoding (stored))
        return {};

    juce::BigInteger value;
    value.loadFromMemoryBlock (bytes);
    if (value.isZero() || ! privateKey.applyToValue (value))
        return {};
    const auto plain = value.toMemoryBlock();
    return vantor::OutsideText::fromUtf8Replacing (plain.getData(), plain.getSize());
}
