/*
 * Turns single values into child elements of an XML section and reads them back. The typed makers
 * format their value and pass it to createXmlTextElement(), the one place where the tag is
 * checked; the typed readers go through readXmlChildText() and leave the caller's value, usable as
 * a default, when there is no text.
 */
#include "app/XmlChildWriter.h"

#include "app/Numbers.h"

bool XmlChildWriter::append (std::unique_ptr<juce::XmlElement> child)
{
    if (child == nullptr)
        return false;
    // The section takes ownership. Nothing looks for an existing child of that tag: after two adds
    // of one tag, the readers still see the first.
    section.addChildElement (child.release());
    return true;
}

bool XmlChildWriter::addInt (const juce::String& tag, int value)                 { return append (createXmlIntElement (tag, value)); }
bool XmlChildWriter::addBool (const juce::String& tag, bool value)               { return append (createXmlBoolElement (tag, value)); }
bool XmlChildWriter::addFloat (const juce::String& tag, float value)             { return append (createXmlFloatElement (tag, value)); }
bool XmlChildWriter::addText (const juce::String& tag, const juce::String& text) { return append (createXmlTextElement (tag, text)); }

std::unique_ptr<juce::XmlElement> createXmlTextElement (const juce::String& tag, const juce::String& text)
{
    if (! juce::XmlElement::isValidXmlName (tag))
        return nullptr;

    auto element = std::make_unique<juce::XmlElement> (tag);
    // Empty text adds no text node, and reads back as "" like a missing child.
    if (text.isNotEmpty())
        element->addTextElement (text);
    return element;
}

std::unique_ptr<juce::XmlElement> createXmlIntElement (const juce::String& tag, int value)
{
    return createXmlTextElement (tag, juce::String (value));
}

std::unique_ptr<juce::XmlElement> createXmlBoolElement (const juce::String& tag, bool value)
{
    return createXmlTextElement (tag, value ? "1" : "0");
}

std::unique_ptr<juce::XmlElement> createXmlFloatElement (const juce::String& tag, float value)
{
    return createXmlTextElement (tag, vantor::Numbers::formatSignificant (value));
}

juce::String readXmlChildText (const juce::XmlElement* section, const juce::String& tag)
{
    if (section == nullptr)
        return {};

    const auto* child = section->getChildByName (tag);
    if (child == nullptr)
        return {};

    // Only the first node counts: a child that starts with a nested element reads as "", even if
    // text follows.
    const auto* firstNode = child->getFirstChildElement();
    if (firstNode == nullptr || ! firstNode->isTextElement())
        return {};
    return firstNode->getText();
}

void readXmlChildInt (const juce::XmlElement* section, const juce::String& tag, int& value)
{
    const auto text = readXmlChildText (section, tag);
    if (text.isNotEmpty())
        value = vantor::Numbers::parseLeadingInt (text);
}

void readXmlChildFlag (const juce::XmlElement* section, const juce::String& tag, bool& value)
{
    const auto text = readXmlChildText (section, tag);
    // "2" gives true; "0", "-1" and "true" give false, the last because it has no leading digits.
    if (text.isNotEmpty())
        value = vantor::Numbers::parseLeadingInt (text) > 0;
}

const juce::XmlElement* findSelfOrChild (const juce::XmlElement* element, const juce::String& tag)
{
    if (element == nullptr)
        return nullptr;
    // The element itself wins over a child of the same tag; deeper descendants are not searched.
    if (element->getTagName() == tag)
        return element;
    return element->getChildByName (tag);
}
