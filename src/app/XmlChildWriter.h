#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The child elements that every model section is made of: an element named by a key that
    holds one text. Flags are "1"/"0", integers decimal, floats six significant digits
    (0.15, 48000, 1.5e+06) with a dot whatever the locale.

    Writing: XmlChildWriter appends one child per add call to the section it holds; each add
    answers false when the element cannot be made (a tag that is no XML name). The element
    makers behind them return nullptr in that case.

    Reading: readXmlChildText gives the text of the section's first child of that tag, ""
    when the section is nullptr, the child is missing or holds no text. readXmlChildInt and
    readXmlChildFlag change their value only when that text is not empty: the integer as C
    atoi reads it (0 for text without digits), the flag true when that integer is above 0. */
class XmlChildWriter
{
public:
    explicit XmlChildWriter (juce::XmlElement& sectionToWrite) : section (sectionToWrite) {}

    bool addInt (const juce::String& tag, int value);
    bool addNumber (const juce::String& tag, int value) { return addInt (tag, value); }
    bool addBool (const juce::String& tag, bool value);
    bool addFloat (const juce::String& tag, float value);
    /** An empty text gives an empty element. */
    bool addText (const juce::String& tag, const juce::String& text);

private:
    bool append (std::unique_ptr<juce::XmlElement> child);

    juce::XmlElement& section;
};

std::unique_ptr<juce::XmlElement> createXmlIntElement (const juce::String& tag, int value);
std::unique_ptr<juce::XmlElement> createXmlBoolElement (const juce::String& tag, bool value);
std::unique_ptr<juce::XmlElement> createXmlFloatElement (const juce::String& tag, float value);
std::unique_ptr<juce::XmlElement> createXmlTextElement (const juce::String& tag, const juce::String& text);

juce::String readXmlChildText (const juce::XmlElement* section, const juce::String& tag);
void readXmlChildInt (const juce::XmlElement* section, const juce::String& tag, int& value);
void readXmlChildFlag (const juce::XmlElement* section, const juce::String& tag, bool& value);

/** The element itself when its tag is the one asked for, else its first child of that tag;
    nullptr when neither. Sections that may come wrapped in their parent are read this way. */
const juce::XmlElement* findSelfOrChild (const juce::XmlElement* element, const juce::String& tag);
