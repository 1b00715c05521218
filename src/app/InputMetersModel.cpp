/*
 * Holds the state of the input-meter window and carries it to and from an XML section. The setters
 * go through changeValue, while fromXml writes the fields directly and calls notifyListeners once
 * at the end, so listeners see one finished state instead of six partial ones. The tag constants
 * are shared by toXml and fromXml, which keeps the two in step.
 */
#include "app/InputMetersModel.h"

#include "app/XmlChildWriter.h"

namespace
{
const juce::String visibleTag { "windowVisible" };
const juce::String verticalTag { "verticalOrientation" };
const juce::String positionXTag { "windowPositionX" };
const juce::String positionYTag { "windowPositionY" };
const juce::String widthTag { "meterWidth" };
const juce::String heightTag { "meterHeight" };
}

void InputMetersModel::setWindowVisible (bool visible)             { changeValue (windowVisible, visible); }
void InputMetersModel::setWindowPosition (int x, int y)            { changeValue (position, { x, y }); }
void InputMetersModel::setMeterSize (int width, int height)        { changeValue (meterSize, { width, height }); }
void InputMetersModel::setVerticalOrientation (bool shouldBeVertical) { changeValue (vertical, shouldBeVertical); }

int InputMetersModel::toXml (std::unique_ptr<juce::XmlElement>& section)
{
    auto element = std::make_unique<juce::XmlElement> (typeName);
    XmlChildWriter writer (*element);
    // The && chain stops at the first child that cannot be added, so the later ones are not tried;
    // handOverSection is told through complete.
    const auto complete = writer.addBool (visibleTag, windowVisible)
                       && writer.addBool (verticalTag, vertical)
                       && writer.addInt (positionXTag, position.x)
                       && writer.addInt (positionYTag, position.y)
                       && writer.addInt (widthTag, meterSize.x)
                       && writer.addInt (heightTag, meterSize.y);
    return handOverSection (std::move (element), complete, section);
}

int InputMetersModel::fromXml (const juce::XmlElement* section)
{
    // Reset before the section is looked at, so that a refused or null section leaves these
    // defaults and not the previous state.
    windowVisible = false;
    vertical = true;
    position = {};
    meterSize = {};

    const auto result = checkSectionTag (section);
    // A null section can't be read even when the tag check answers ok.
    if (result == ok && section != nullptr)
    {
        readXmlChildFlag (section, visibleTag, windowVisible);
        readXmlChildFlag (section, verticalTag, vertical);
        readXmlChildInt (section, positionXTag, position.x);
        readXmlChildInt (section, positionYTag, position.y);
        readXmlChildInt (section, widthTag, meterSize.x);
        readXmlChildInt (section, heightTag, meterSize.y);
    }

    // Runs for a refused section too, because the reset above may have changed the values.
    notifyListeners();
    return result;
}
