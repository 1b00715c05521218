/*
 * Gives the application's preferences out by property id and saves and restores them as an XML
 * section. Single changes go through changeValue, while a restore writes the fields directly and
 * notifies once at the end. The mode word is neither saved nor reset here.
 */
#include "app/AppModel.h"

#include "app/XmlChildWriter.h"

namespace
{
const juce::String closeDeviceTag { "closeDeviceOnChange" };
const juce::String stopOnTabChangeTag { "stopRunningMeasurementsOnTabChange" };
const juce::String schemeNameTag { "colorSchemeName" };
const juce::String commaTag { "useCommaAsDecimalMark" };
}

int AppModel::getProperty (const juce::var& id, juce::var& value)
{
    // The id is checked before the switch casts it to int; the default branch catches ids that
    // pass the check but have no case.
    if (! isPropertyId (id))
        return noSuchProperty;

    switch ((int) id)
    {
        case stopRunningMeasurementsOnTabChange: value = stopRunningOnTabChange; return ok;
        case colorSchemeName:                    value = schemeName; return ok;
        case closeDeviceOnChange:                value = closeDeviceWhenChanged; return ok;
        case useCommaAsDecimalMark:              value = commaAsDecimalMark; return ok;
        default:                                 return noSuchProperty;
    }
}

int AppModel::setProperty (const juce::var& id, const juce::var& value)
{
    // A void value would convert to false or an empty text and silently overwrite the preference,
    // so it is refused with the same code as an unknown id.
    if (! isPropertyId (id) || value.isVoid())
        return noSuchProperty;

    switch ((int) id)
    {
        case stopRunningMeasurementsOnTabChange: changeValue (stopRunningOnTabChange, (bool) value); return ok;
        case colorSchemeName:                    changeValue (schemeName, value.toString()); return ok;
        case closeDeviceOnChange:                changeValue (closeDeviceWhenChanged, (bool) value); return ok;
        case useCommaAsDecimalMark:              changeValue (commaAsDecimalMark, (bool) value); return ok;
        default:                                 return noSuchProperty;
    }
}

int AppModel::toXml (std::unique_ptr<juce::XmlElement>& section)
{
    auto element = std::make_unique<juce::XmlElement> (typeName);
    XmlChildWriter writer (*element);
    // The chain stops at the first child that cannot be added, so the later ones are not tried,
    // and the flag tells handOverSection whether the section is whole.
    const auto complete = writer.addBool (closeDeviceTag, closeDeviceWhenChanged)
                       && writer.addBool (stopOnTabChangeTag, stopRunningOnTabChange)
                       && writer.addText (schemeNameTag, schemeName)
                       && writer.addBool (commaTag, commaAsDecimalMark);
    return handOverSection (std::move (element), complete, section);
}

int AppModel::fromXml (const juce::XmlElement* section)
{
    // The defaults come first because a missing flag child leaves its field as it stands; without
    // this, the value from before the restore would survive.
    resetToDefaults();

    const auto result = checkSectionTag (section);
    // The null test stands beside the result because the section is read below.
    if (result == ok && section != nullptr)
    {
        readXmlChildFlag (section, closeDeviceTag, closeDeviceWhenChanged);
        readXmlChildFlag (section, stopOnTabChangeTag, stopRunningOnTabChange);
        schemeName = readXmlChildText (section, schemeNameTag);
        readXmlChildFlag (section, commaTag, commaAsDecimalMark);
    }

    // Runs after a refused section too, since the reset may already have changed values.
    notifyListeners();
    return result;
}

void AppModel::resetToDefaults()
{
    stopRunningOnTabChange = true;
    schemeName.clear();
    closeDeviceWhenChanged = false;
    commaAsDecimalMark = false;
}
