/*
 * Converts one trace's display settings to an XML section and back, with holdsSettings as the gate
 * in both directions, so that an info with only default values is neither stored nor restored.
 */
#include "app/CapturedTraceInfo.h"

#include "app/Numbers.h"
#include "app/XmlChildWriter.h"

namespace
{
const juce::String pathTag { "path" };
const juce::String plotNumberTag { "plotNumber" };
const juce::String offsetTag { "offset" };
const juce::String weightingNameTag { "weightingName" };
const juce::String invertedTag { "inverted" };
}

bool CapturedTraceInfo::holdsSettings() const
{
    return plotNumber > 1 || offset != 0.0f || weightingName.isNotEmpty() || inverted;
}

std::unique_ptr<juce::XmlElement> CapturedTraceInfo::toXml() const
{
    if (path.isEmpty() || ! holdsSettings())
        return nullptr;

    auto element = std::make_unique<juce::XmlElement> (typeName);
    XmlChildWriter writer (*element);
    // The chain stops at the first write that fails, and the whole element is then dropped, so a
    // caller gets all five children or nothing.
    const auto complete = writer.addText (pathTag, path)
                       && writer.addInt (plotNumberTag, plotNumber)
                       && writer.addFloat (offsetTag, offset)
                       && writer.addText (weightingNameTag, weightingName)
                       && writer.addBool (invertedTag, inverted);
    return complete ? std::move (element) : nullptr;
}

std::unique_ptr<CapturedTraceInfo> CapturedTraceInfo::fromXml (const juce::XmlElement& element)
{
    const auto* section = findSelfOrChild (&element, typeName);
    const auto tracePath = readXmlChildText (section, pathTag);
    if (tracePath.isEmpty())
        return nullptr;

    auto info = std::make_unique<CapturedTraceInfo> (tracePath);
    // Starts from 0, not the class default of 1; holdsSettings counts neither, so such a number
    // alone does not keep the info.
    info->plotNumber = 0;
    readXmlChildInt (section, plotNumberTag, info->plotNumber);
    const auto offsetText = readXmlChildText (section, offsetTag);
    // Without an offset text the member keeps its 0.0f.
    if (offsetText.isNotEmpty())
        info->offset = (float) vantor::Numbers::parseLeadingDouble (offsetText);
    info->weightingName = readXmlChildText (section, weightingNameTag);
    readXmlChildFlag (section, invertedTag, info->inverted);

    return info->holdsSettings() ? std::move (info) : nullptr;
}
