/*
 * Keeps a window's tab bar flag, its meter model and its trace cache, and saves and loads them as
 * one XML section. Loading first puts all three back to their defaults and then reads the parts it
 * finds, so a part missing from the section keeps its default.
 */
#include "ui/widgets/WindowModel.h"

#include "app/SoundLevelMeterModel.h"
#include "app/XmlChildWriter.h"

WindowModel::WindowModel (const int* modeWord)
{
    jassert (modeWord == nullptr || *modeWord == 1);
    // getMeterModel takes child 0, so the meter model must be the first child added.
    addChildModel (SoundLevelMeterModel::create().release());
    cache.fromXml (nullptr);
}

IDataModel* WindowModel::getMeterModel()
{
    return getNumChildModels() > 0 ? getChildModel (0) : nullptr;
}

int WindowModel::getProperty (const juce::var& id, juce::var& value)
{
    if (! isPropertyId (id) || (int) id != showTabBar)
        return noSuchProperty;
    value = tabBarShown;
    return ok;
}

int WindowModel::setProperty (const juce::var& id, const juce::var& value)
{
    // A void value gets the same answer as an unknown id; other values are converted to bool.
    if (! isPropertyId (id) || (int) id != showTabBar || value.isVoid())
        return noSuchProperty;
    changeValue (tabBarShown, (bool) value);
    return ok;
}

int WindowModel::toXml (std::unique_ptr<juce::XmlElement>& section)
{
    auto element = std::make_unique<juce::XmlElement> (typeName);
    element->addChildElement (createXmlFloatElement (showTabBarTag, tabBarShown ? 1.0f : 0.0f).release());

    if (auto* meter = getMeterModel())
    {
        std::unique_ptr<juce::XmlElement> meterSection;
        // A meter that fails gives up the whole section, while a cache without an element is
        // merely left out.
        if (meter->toXml (meterSection) != ok || meterSection == nullptr)
            return handOverSection (std::move (element), false, section);
        element->addChildElement (meterSection.release());
    }
    if (auto cacheSection = cache.toXml())
        element->addChildElement (cacheSection.release());
    return handOverSection (std::move (element), true, section);
}

int WindowModel::fromXml (const juce::XmlElement* section)
{
    // The reset comes before the tag check, so an element of another tag also leaves the defaults.
    tabBarShown = true;
    cache.fromXml (nullptr);
    auto* meter = getMeterModel();
    if (meter != nullptr)
        meter->fromXml (nullptr);

    const auto result = checkSectionTag (section);
    if (result == ok && section != nullptr)
    {
        // Both "1" and "1.0" read as 1 and show the bar; "0" hides it, and a missing or empty
        // element leaves it shown.
        if (const auto text = readXmlChildText (section, showTabBarTag); text.isNotEmpty())
            tabBarShown = text.getIntValue() > 0;
        if (meter != nullptr)
            if (const auto* meterSection = section->getChildByName (meter->getTypeName()))
                meter->fromXml (meterSection);
        if (const auto* cacheSection = section->getChildByName (cache.getTypeName()))
            cache.fromXml (cacheSection);
    }

    // Comes last so that this model's listeners find all parts loaded.
    notifyListeners();
    return result;
}
