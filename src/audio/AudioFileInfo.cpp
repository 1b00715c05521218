#include "audio/AudioFileInfo.h"

#include "app/OutsideText.h"

#include <algorithm>

AudioFileInfo::AudioFileInfo()
{
    formats.registerBasicFormats();
}

std::unique_ptr<juce::AudioFormatReader> AudioFileInfo::createReader (const juce::String& path)
{
    // The framework's File takes absolute paths only; anything else names no file here.
    if (! juce::File::isAbsolutePath (path))
        return nullptr;
    auto stream = std::make_unique<juce::FileInputStream> (juce::File (path));
    if (! stream->openedOk())
        return nullptr;
    return createReader (std::move (stream));
}

std::unique_ptr<juce::AudioFormatReader> AudioFileInfo::createReader (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr || ! hasChunksWithinStream (*stream))
        return nullptr;
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (std::move (stream)));
}

bool AudioFileInfo::hasChunksWithinStream (juce::InputStream& stream)
{
    const auto total = stream.getTotalLength();
    char header[12] = {};
    const bool haveHeader = total >= 12 && stream.read (header, 12) == 12;
    const juce::String kind (header, 4);
    const bool riff = haveHeader && (kind == "RIFF" || kind == "RF64");
    const bool form = haveHeader && kind == "FORM";

    bool fits = true;
    if (riff || form)
    {
        // Chunks: a four-letter id and a 32-bit size (little-endian in RIFF, big-endian in
        // AIFF), then the data padded to an even length.
        for (juce::int64 position = 12; fits && position + 8 <= total;)
        {
            char id[4] = {};
            stream.setPosition (position);
            if (stream.read (id, 4) != 4)
                break;
            const auto size = (juce::int64) (juce::uint32) (riff ? stream.readInt() : stream.readIntBigEndian());
            const auto remaining = total - (position + 8);
            // RF64 leaves the data chunk's size to its "ds64" chunk.
            const bool sizeElsewhere = kind == "RF64" && juce::String (id, 4) == "data" && size == 0xffffffff;
            if (sizeElsewhere)
                break;
            // The framework's reader of AIFF category tags ("cate") reads each tag's first
            // letters and its text wherever the previous tag ends, past the chunk's end; the
            // program has no use for them, so a file with a category chunk, even an empty one,
            // is not read.
            const bool categoryTags = form && juce::String (id, 4) == "cate";
            fits = size <= remaining && ! categoryTags && (! form || aiffListFitsChunk (stream, id, size))
                   && (! riff || wavFormatFitsFramework (stream, id, size));
            position += 8 + size + (size & 1);
        }
    }
    stream.setPosition (0);
    return fits;
}

bool AudioFileInfo::aiffListFitsChunk (juce::InputStream& stream, const char* id, juce::int64 size)
{
    const juce::String kind (id, 4);
    if (kind != "MARK" && kind != "COMT")
        return true;
    if (size < 2)
        return false;
    const auto start = stream.getPosition();
    const auto count = (juce::int64) (juce::uint16) stream.readShortBigEndian();
    stream.setPosition (start);
    // A marker (id, position, text) and a comment (time, marker, text) take 8 bytes at least.
    return count * 8 <= size - 2;
}

namespace
{
// The framework's XML parser reads an entity that has no ";" ("&#", "&x" at the end) on past
// the end of its text.
bool xmlEntitiesAreFinished (const char* text, size_t size)
{
    for (size_t i = 0; i < size && text[i] != 0; ++i)
    {
        if (text[i] != '&')
            continue;
        auto j = i + 1;
        while (j < size && j - i <= 12 && (juce::CharacterFunctions::isLetterOrDigit (text[j]) || text[j] == '#'))
            ++j;
        if (j == i + 1 || j >= size || text[j] != ';')
            return false;
        i = j;
    }
    return true;
}

// Markup the framework's XML parser never comes back from: a processing instruction
// ("<?...?>") inside an element with text after it loops for ever (the parser skips the
// instruction to look at the text, then steps back before it to read the text), and an entity
// of a document type declaration that names itself recurses until the stack is gone. iXML and
// aXML texts have neither: no document type, no instruction past their declaration.
bool xmlMarkupIsSafeForFramework (const char* text, size_t size)
{
    static constexpr char doctype[] = "<!DOCTYPE";
    const auto doctypeLength = sizeof (doctype) - 1;
    bool insideElement = false;
    for (size_t i = 0; i + 1 < size && text[i] != 0; ++i)
    {
        if (text[i] != '<')
            continue;
        if (text[i + 1] == '?' && insideElement)
            return false;
        if (size - i >= doctypeLength && std::equal (doctype, doctype + doctypeLength, text + i))
            return false;
        insideElement = insideElement || (text[i + 1] != '?' && text[i + 1] != '!');
    }
    return true;
}
}

bool AudioFileInfo::wavFormatFitsFramework (juce::InputStream& stream, const char* id, juce::int64 size)
{
    if (juce::String (id, 4) == "iXML" || juce::String (id, 4) == "axml")
    {
        // The framework parses the iXML and aXML texts as XML, and its parser walks past the
        // end of a text that is not valid UTF-8 and never ends on some others (see above).
        const auto start = stream.getPosition();
        juce::MemoryBlock text;
        const bool valid = size <= stream.getTotalLength() - start
                           && stream.readIntoMemoryBlock (text, (ssize_t) size) == (size_t) size
                           && vantor::OutsideText::isValidUtf8 (text.getData(), text.getSize())
                           && xmlEntitiesAreFinished (static_cast<const char*> (text.getData()), text.getSize())
                           && xmlMarkupIsSafeForFramework (static_cast<const char*> (text.getData()), text.getSize());
        stream.setPosition (start);
        return valid;
    }
    if (juce::String (id, 4) != "fmt " || size < 4)
        return true;
    const auto start = stream.getPosition();
    stream.readShort();   // the format tag
    const auto channels = (int) (juce::uint16) stream.readShort();
    stream.setPosition (start);
    // The framework names the channels its speaker layouts lack from 128 upwards in an
    // enumeration whose values end at 255.
    return channels <= 128;
}

std::unique_ptr<juce::AudioFormatReader> AudioFileInfo::openForQuestion (const juce::String& path)
{
    if (path.isEmpty())
    {
        lastError = "No file specified!";
        return nullptr;
    }

    auto reader = createReader (path);
    if (reader == nullptr)
        lastError = "Failed to recognize file type: " + path;
    return reader;
}

double AudioFileInfo::getSampleRate (const juce::String& path)
{
    auto reader = openForQuestion (path);
    return reader != nullptr ? reader->sampleRate : 0.0;
}

int AudioFileInfo::getBitsPerSample (const juce::String& path)
{
    auto reader = openForQuestion (path);
    return reader != nullptr ? (int) reader->bitsPerSample : 0;
}

juce::int64 AudioFileInfo::getLengthInSamples (const juce::String& path)
{
    auto reader = openForQuestion (path);
    return reader != nullptr ? reader->lengthInSamples : 0;
}
