/*
 * Keeps a named set of colours by id, reads and writes it as XML, and applies it to a
 * look-and-feel. Ids and colours are two parallel lists in which the same index belongs together,
 * so whatever changes one must change the other. An id of 0 counts as no entry in both XML
 * directions.
 */
#include "app/CColorScheme.h"

#include "app/Numbers.h"

namespace
{
const juce::String schemeTag { "scheme" };
const juce::String nameAttribute { "name" };
const juce::String coloursTag { "colors" };
const juce::String colourTag { "color" };
const juce::String idAttribute { "id" };
}

CColorScheme& CColorScheme::operator= (const CColorScheme& other)
{
    name = other.name;
    ids = other.ids;
    colours = other.colours;
    return *this;
}

std::unique_ptr<CColorScheme> CColorScheme::fromXml (const juce::XmlElement& element)
{
    if (element.getTagName() != schemeTag)
        return nullptr;

    const auto schemeName = element.getStringAttribute (nameAttribute);
    const auto* colourList = element.getChildByName (coloursTag);
    // Without a name or at least one child in the colour list there is no scheme. Children that
    // are all unusable still give a scheme, but an empty one.
    if (schemeName.isEmpty() || colourList == nullptr || colourList->getFirstChildElement() == nullptr)
        return nullptr;

    auto scheme = std::make_unique<CColorScheme> (schemeName);
    for (const auto* entry : colourList->getChildIterator())
    {
        const auto id = vantor::Numbers::parseLeadingInt (entry->getStringAttribute (idAttribute));
        const auto* text = entry->getFirstChildElement();
        // A bad entry is skipped and the rest are still read. The entry's own tag is not checked.
        if (id == 0 || text == nullptr || ! text->isTextElement() || text->getText().isEmpty())
            continue;
        // setColour rather than addColour, so that for a repeated id the last entry wins.
        scheme->setColour (id, juce::Colour::fromString (text->getText()));
    }
    return scheme;
}

std::unique_ptr<juce::XmlElement> CColorScheme::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> (schemeTag);
    element->setAttribute (nameAttribute, name);
    auto* colourList = element->createNewChildElement (coloursTag);

    // Stops at the shorter list, so an id without a colour is not written. With nothing to write
    // the colour list stays empty, and fromXml refuses such an element.
    for (int i = 0; i < ids.size() && i < colours.size(); ++i)
    {
        if (ids[i] == 0)
            continue;
        auto* entry = colourList->createNewChildElement (colourTag);
        entry->setAttribute (idAttribute, ids[i]);
        // Written as ARGB hexadecimal, opaque black being ff000000, the form Colour::fromString
        // reads back.
        entry->addTextElement (colours[i].toString());
    }
    return element;
}

void CColorScheme::addColour (int id, juce::Colour colour)
{
    // Appends without looking for the id; of repeated ids, setColour and getColour reach only the
    // first.
    ids.add (id);
    colours.add (colour);
}

void CColorScheme::setColour (int id, juce::Colour colour)
{
    const auto index = ids.indexOf (id);
    if (index < 0)
        return addColour (id, colour);
    colours.set (index, colour);
}

juce::Colour CColorScheme::getColour (int id) const
{
    const auto index = ids.indexOf (id);
    // An unknown id gives black, which a caller cannot tell from a stored black.
    return index < 0 ? juce::Colours::black : colours[index];
}

void CColorScheme::applyTo (juce::LookAndFeel& lookAndFeel) const
{
    // Lists of unequal length no longer pair up, so nothing is applied rather than a part.
    if (ids.size() != colours.size() || ids.isEmpty())
        return;

    for (int i = 0; i < ids.size(); ++i)
        lookAndFeel.setColour (ids[i], colours[i]);
}
