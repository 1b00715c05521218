#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Reads XML that came from outside the program (configuration files, skins, the localisation
    file, the update server's information) into the framework's XmlElement tree.

    The framework's own parser recurses once per nesting level and can loop for ever on some
    unclosed documents, so outside XML goes through expat instead: a streaming parser that
    checks the bytes' encoding, with a nesting limit kept here. Text content is kept as text
    elements and whitespace-only text is dropped, as the framework's parser does; comments,
    processing instructions and the document type are skipped, and a document that declares
    entities is refused (none of the program's formats does).

    Every function answers nullptr for anything that is not one well-formed document within
    the limits, so that each reader takes its usual path for a file it cannot use. */
namespace vantor::OutsideXml
{
/** Elements nested deeper than this are refused; the program's own files use fewer than 20. */
constexpr int maximumDepth = 256;

/** Files larger than this are refused unread. */
constexpr juce::int64 maximumFileBytes = 32 * 1024 * 1024;

/** The document's root element, or nullptr. */
std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes);

/** The document in the file, or nullptr (also for a missing, unreadable or too large file). */
std::unique_ptr<juce::XmlElement> parse (const juce::File& file);
}
