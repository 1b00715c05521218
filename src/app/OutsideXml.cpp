/*
 * Turns XML bytes into a tree while expat streams through them, without recursion in this code.
 * The static callbacks recover the builder from expat's user pointer; start and end push and pop a
 * stack of open elements, and text gathers in a buffer until the next tag. A refusal sets a flag
 * and stops the parser, so the caller gets nullptr and no partial tree. The file overload only
 * loads bytes and hands them to the memory overload, where the size limit is enforced again.
 */
#include "app/OutsideXml.h"

#include <expat.h>

#include <string>
#include <vector>

namespace vantor::OutsideXml
{
namespace
{
/** Builds the tree from expat's callbacks; expat hands over names and text as UTF-8 that it
    has already checked. */
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser parserToStop) : parser (parserToStop) {}

    std::unique_ptr<juce::XmlElement> takeRoot() { return failed ? nullptr : std::move (root); }

    static void XMLCALL onStart (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*> (user)->start (name, attributes);
    }

    static void XMLCALL onEnd (void* user, const XML_Char*)
    {
        static_cast<TreeBuilder*> (user)->end();
    }

    /** None of the program's formats declares entities: a document that does is refused,
        which also keeps out expansion bombs and references to outside files. */
    static void XMLCALL onEntityDeclaration (void* user, const XML_Char*, int, const XML_Char*, int,
                                             const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (user)->fail();
    }

    static void XMLCALL onText (void* user, const XML_Char* text, int length)
    {
        static_cast<TreeBuilder*> (user)->text.append (text, (size_t) length);
    }

private:
    // Refuses before anything is pushed, so the stack holds at most maximumDepth elements: with
    // 256 open, the 257th nested element fails.
    void start (const XML_Char* name, const XML_Char** attributes)
    {
        // Text read so far belongs to the parent and must be added before this child, or mixed
        // content would change order: "a<b/>c" becomes text, element, text.
        flushText();
        const auto tag = juce::String::fromUTF8 (name);
        if ((int) open.size() >= maximumDepth || ! juce::XmlElement::isValidXmlName (tag))
            return fail();

        auto element = std::make_unique<juce::XmlElement> (tag);
        // expat passes names and values alternately, ended by a null name, hence the step of two.
        for (auto* a = attributes; a[0] != nullptr; a += 2)
        {
            const auto attributeName = juce::String::fromUTF8 (a[0]);
            if (! juce::XmlElement::isValidXmlName (attributeName))
                return fail();
            element->setAttribute (juce::Identifier (attributeName), juce::String::fromUTF8 (a[1]));
        }

        // The pointer is taken before ownership moves to root or to the parent; the stack needs it
        // afterwards.
        auto* raw = element.get();
        if (open.empty())
            root = std::move (element);
        else
            open.back()->addChildElement (element.release());
        open.push_back (raw);
    }

    void end()
    {
        flushText();
        // expat may still report the end of an empty element whose start handler stopped the
        // parser. If that was the root, nothing was pushed and the stack is empty here.
        if (! open.empty())
            open.pop_back();
    }

    // expat may deliver one run of text in several pieces, so it is joined here before the
    // whitespace test; tested singly, a blank piece inside a sentence would be lost.
    void flushText()
    {
        if (text.empty() || open.empty())
            return text.clear();

        const auto content = juce::String::fromUTF8 (text.data(), (int) text.size());
        text.clear();
        if (content.containsNonWhitespaceChars())
            open.back()->addChildElement (juce::XmlElement::createTextElement (content));
    }

public:
    void fail()
    {
        failed = true;
        XML_StopParser (parser, XML_FALSE);
    }

private:
    XML_Parser parser;
    std::unique_ptr<juce::XmlElement> root;
    // Path from the root to the innermost open element; the pointers are not owned, since root
    // owns the whole tree.
    std::vector<juce::XmlElement*> open;
    std::string text;
    bool failed = false;
};

struct ParserDeleter
{
    void operator() (XML_ParserStruct* p) const { XML_ParserFree (p); }
};
}

std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes)
{
    // The upper limit also guarantees that the cast of numBytes to int below cannot overflow.
    if (data == nullptr || numBytes == 0 || numBytes > (size_t) maximumFileBytes)
        return nullptr;

    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate (nullptr));
    if (parser == nullptr)
        return nullptr;

    TreeBuilder builder (parser.get());
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), &TreeBuilder::onStart, &TreeBuilder::onEnd);
    XML_SetCharacterDataHandler (parser.get(), &TreeBuilder::onText);
    XML_SetEntityDeclHandler (parser.get(), &TreeBuilder::onEntityDeclaration);
    // Entities outside the document are never fetched.
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    if (XML_Parse (parser.get(), static_cast<const char*> (data), (int) numBytes, XML_TRUE) != XML_STATUS_OK)
        return nullptr;
    return builder.takeRoot();
}

std::unique_ptr<juce::XmlElement> parse (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maximumFileBytes)
        return nullptr;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return nullptr;

    juce::MemoryBlock bytes;
    // Asking for one byte beyond the limit exposes a file that grew after the size check: the
    // extra byte makes the other overload refuse it instead of parsing a cut document.
    stream.readIntoMemoryBlock (bytes, (ssize_t) maximumFileBytes + 1);
    return parse (bytes.getData(), bytes.getSize());
}
}
