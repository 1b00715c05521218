/*
 * Holds three display settings: the dB increment is reached through the property interface, the
 * line thicknesses through their own setters. Saving gathers the values in a new XML element;
 * loading starts from the defaults, replaces those for which the section holds a positive number,
 * and then notifies.
 */
#include "ui/widgets/GraphOptionsModel.h"

#include "app/XmlChildWriter.h"

namespace
{
const juce::String dbIncrementTag { "dBIncrement" };
const juce::String foregroundTag { "foregroundLineThickness" };
const juce::String backgroundTag { "backgroundLineThickness" };

/** The stored number when it is above 0; the field stays as it is otherwise. */
void readPositive (const juce::XmlElement& section, const juce::String& tag, float& field)
{
    // Text that is not a number converts to 0, so it leaves the field alone just as an empty or
    // negative entry does.
    const auto text = readXmlChildText (&section, tag);
    if (const auto value = text.getFloatValue(); text.isNotEmpty() && value > 0.0f)
        field = value;
}
}

int GraphOptionsModel::getProperty (const juce::var& id, juce::var& value)
{
    // The id is checked first, so the cast to int is made only for an id that isPropertyId
    // accepts.
    if (! isPropertyId (id) || (int) id != dBIncrement)
        return noSuchProperty;
    value = (double) dbIncrement;
    return ok;
}

int GraphOptionsModel::setProperty (const juce::var& id, const juce::var& value)
{
    // A void value gets the same result as an unknown id.
    if (! isPropertyId (id) || (int) id != dBIncrement || value.isVoid())
        return noSuchProperty;
    changeValue (dbIncrement, (float) value);
    return ok;
}

void GraphOptionsModel::setThickness (float& field, float thickness)
{
    // A thickness of 0.5 or 6 is ignored without a word to the caller; a NaN fails both
    // comparisons and is ignored too.
    if (thickness >= 1.0f && thickness <= 5.0f)
        changeValue (field, thickness);
}

void GraphOptionsModel::setForegroundLineThickness (float thickness) { setThickness (foregroundThickness, thickness); }
void GraphOptionsModel::setBackgroundLineThickness (float thickness) { setThickness (backgroundThickness, thickness); }

int GraphOptionsModel::toXml (std::unique_ptr<juce::XmlElement>& section)
{
    auto element = std::make_unique<juce::XmlElement> (typeName);
    XmlChildWriter writer (*element);
    // All three are written: an || of the calls would skip those after the first one written.
    const bool wroteIncrement = writer.addFloat (dbIncrementTag, dbIncrement);
    const bool wroteForeground = writer.addFloat (foregroundTag, foregroundThickness);
    const bool wroteBackground = writer.addFloat (backgroundTag, backgroundThickness);
    const bool any = wroteIncrement || wroteForeground || wroteBackground;
    return handOverSection (std::move (element), any, section);
}

int GraphOptionsModel::fromXml (const juce::XmlElement* section)
{
    // Resetting first means that a value absent from the section ends at its default instead of
    // surviving from before, even when the tag check fails.
    dbIncrement = defaultDbIncrement;
    foregroundThickness = defaultForegroundThickness;
    backgroundThickness = defaultBackgroundThickness;

    const auto result = checkSectionTag (section);
    // The separate null test guards the dereferences below whatever the check returned.
    if (result == ok && section != nullptr)
    {
        readPositive (*section, dbIncrementTag, dbIncrement);
        readPositive (*section, foregroundTag, foregroundThickness);
        readPositive (*section, backgroundTag, backgroundThickness);
    }

    // Sent once, after all three fields are settled, and also on failure, since the reset may have
    // changed them.
    notifyListeners();
    return result;
}
