#pragma once

#include "app/IAppModel.h"

/** The root model of the application ("appModel"): the preferences of IAppModel::PropertyId
    and the mode word. The application object creates it at construction and attaches the
    other long-lived models to it as children.

    Section "appModel": "closeDeviceOnChange", "stopRunningMeasurementsOnTabChange",
    "colorSchemeName", "useCommaAsDecimalMark" in that order; flags as "1"/"0". Restoring a
    section without "colorSchemeName" empties the name; other missing children keep their
    defaults (stop on tab change true, the other flags false). */
class AppModel : public IAppModel
{
public:
    AppModel() = default;

    int getProperty (const juce::var& id, juce::var& value) override;
    /** ok for ids 0 to 3 whether or not the value changed; only a change notifies. */
    int setProperty (const juce::var& id, const juce::var& value) override;

    juce::String getTypeName() const override { return typeName; }
    int toXml (std::unique_ptr<juce::XmlElement>& section) override;
    int fromXml (const juce::XmlElement* section) override;

    int* getModeWord() override { return &modeWord; }

    static inline const juce::String typeName { "appModel" };

private:
    void resetToDefaults();

    bool stopRunningOnTabChange = true;
    juce::String schemeName;
    bool closeDeviceWhenChanged = false;
    bool commaAsDecimalMark = false;
    int modeWord = 1;
};
