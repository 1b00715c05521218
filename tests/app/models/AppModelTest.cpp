// The application model: its properties by id and its "appModel" section.

#include "app/AppModel.h"

#include <gtest/gtest.h>

namespace
{
// These tests drive an application model by property id and through its XML section, and check the
// result codes, the stored values and the number of change notifications. The listener does
// nothing but count calls, so a test registers it and compares the count before and after a step.
// Saving is checked down to the exact text. Restoring is checked by first moving the model away
// from its defaults and then reading back what a section, a missing one or a foreign one leaves
// behind.
struct CountingListener : IDataModel::Listener
{
    void modelChanged (IDataModel*) override { ++calls; }
    int calls = 0;
};

// Gathers the direct children's tags in document order, so one array comparison checks their
// names, number and sequence together.
juce::StringArray childTags (const juce::XmlElement& section)
{
    juce::StringArray tags;
    for (auto* child : section.getChildIterator())
        tags.add (child->getTagName());
    return tags;
}

TEST (AppModel, WritesItsChildrenInTheDocumentedOrder)
{
    AppModel model;
    // Two properties are set and two are left alone, so the section also shows the defaults: the
    // stop flag is written as 1 and the decimal-mark flag as 0.
    model.setProperty (IAppModel::colorSchemeName, "Ocean");
    model.setProperty (IAppModel::closeDeviceOnChange, true);

    std::unique_ptr<juce::XmlElement> section;
    ASSERT_EQ (model.toXml (section), IDataModel::ok);
    ASSERT_NE (section, nullptr);
    EXPECT_EQ (section->getTagName(), "appModel");
    EXPECT_EQ (childTags (*section), juce::StringArray ({ "closeDeviceOnChange", "stopRunningMeasurementsOnTabChange",
                                                           "colorSchemeName", "useCommaAsDecimalMark" }));
    // Single-line output without the XML header leaves no line breaks or declaration, which lets
    // the whole section be compared with a literal. Flags appear as 1 and 0.
    EXPECT_EQ (section->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<appModel><closeDeviceOnChange>1</closeDeviceOnChange>"
               "<stopRunningMeasurementsOnTabChange>1</stopRunningMeasurementsOnTabChange>"
               "<colorSchemeName>Ocean</colorSchemeName><useCommaAsDecimalMark>0</useCommaAsDecimalMark></appModel>");
}

TEST (AppModel, PropertiesByIdAndTheirResults)
{
    AppModel model;
    CountingListener listener;
    model.addListener (&listener);

    // A fresh model's name is already empty, so this succeeds without a notification, as does the
    // repeated "Default Light" below.
    EXPECT_EQ (model.setProperty (IAppModel::colorSchemeName, ""), IDataModel::ok);
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (model.setProperty (IAppModel::colorSchemeName, "Default Light"), IDataModel::ok);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (model.setProperty (IAppModel::colorSchemeName, "Default Light"), IDataModel::ok);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (model.setProperty (4, true), IDataModel::noSuchProperty);
    // An id given as text is refused although it would convert to a number; a void value, on the
    // next line, gets the same code as an unknown id.
    EXPECT_EQ (model.setProperty ("1", "x"), IDataModel::noSuchProperty);
    EXPECT_EQ (model.setProperty (IAppModel::useCommaAsDecimalMark, juce::var()), IDataModel::noSuchProperty);
    // The three refused calls must not have notified, so the count stays at 1.
    EXPECT_EQ (listener.calls, 1);

    juce::var value;
    EXPECT_EQ (model.getProperty (IAppModel::colorSchemeName, value), IDataModel::ok);
    EXPECT_EQ (value.toString(), "Default Light");
    EXPECT_EQ (model.getProperty (4, value), IDataModel::noSuchProperty);

    bool flag = false;
    EXPECT_EQ (model.getBoolProperty (IAppModel::stopRunningMeasurementsOnTabChange, flag), IDataModel::ok);
    EXPECT_TRUE (flag);
    EXPECT_EQ (*model.getModeWord(), 1);
}

TEST (AppModel, RestoresMissingChildrenByTheirRules)
{
    AppModel model;
    model.setProperty (IAppModel::colorSchemeName, "Ocean");
    // Both values are moved off their defaults first; otherwise the restore could leave them
    // untouched and still pass.
    model.setProperty (IAppModel::stopRunningMeasurementsOnTabChange, false);
    CountingListener listener;
    model.addListener (&listener);

    // Without "colorSchemeName" the name is emptied; without the stop flag it is true again.
    const auto section = juce::parseXML ("<appModel><useCommaAsDecimalMark>1</useCommaAsDecimalMark></appModel>");
    EXPECT_EQ (model.fromXml (section.get()), IDataModel::ok);
    // The name, the stop flag and the decimal-mark flag all change here, yet the restore notifies
    // once.
    EXPECT_EQ (listener.calls, 1);

    juce::var value;
    model.getProperty (IAppModel::colorSchemeName, value);
    EXPECT_EQ (value.toString(), "");
    bool flag = false;
    model.getBoolProperty (IAppModel::stopRunningMeasurementsOnTabChange, flag);
    EXPECT_TRUE (flag);
    model.getBoolProperty (IAppModel::useCommaAsDecimalMark, flag);
    EXPECT_TRUE (flag);
}

TEST (AppModel, RestoreWithoutOrWithAForeignSectionGivesDefaults)
{
    AppModel model;
    CountingListener listener;
    model.addListener (&listener);

    const auto foreign = juce::parseXML ("<inputMetersModel><colorSchemeName>X</colorSchemeName></inputMetersModel>");
    // Differs from the real tag only in its first letter, so tag matching has to be
    // case-sensitive.
    const auto wrongCase = juce::parseXML ("<AppModel><colorSchemeName>X</colorSchemeName></AppModel>");
    const std::pair<const juce::XmlElement*, int> cases[] {
        { nullptr, IDataModel::ok }, { foreign.get(), IDataModel::wrongSection }, { wrongCase.get(), IDataModel::wrongSection }
    };

    for (const auto& [section, expected] : cases)
    {
        // Set again on each pass, because the previous restore has reset both values.
        model.setProperty (IAppModel::colorSchemeName, "Ocean");
        model.setProperty (IAppModel::closeDeviceOnChange, true);
        // Read after the setters, since they notify too; the difference then belongs to the
        // restore alone.
        const auto callsBefore = listener.calls;

        // A foreign section is reported as wrong but still resets the model and notifies once,
        // just as a null section does with an ok result.
        EXPECT_EQ (model.fromXml (section), expected);
        EXPECT_EQ (listener.calls, callsBefore + 1);

        juce::var value;
        model.getProperty (IAppModel::colorSchemeName, value);
        EXPECT_EQ (value.toString(), "");
        // Starts as true so that the false checked below has to come from the model.
        bool flag = true;
        model.getBoolProperty (IAppModel::closeDeviceOnChange, flag);
        EXPECT_FALSE (flag);
    }
}

TEST (AppModel, SectionRoundTrips)
{
    AppModel original;
    // The name holds characters that XML must escape, so the round trip also covers escaping.
    original.setProperties ({ 0, 1, 2, 3 }, { false, "Night <blue> & gold", true, true });
    std::unique_ptr<juce::XmlElement> section;
    ASSERT_EQ (original.toXml (section), IDataModel::ok);

    AppModel restored;
    const auto reparsed = juce::parseXML (section->toString());
    ASSERT_EQ (restored.fromXml (reparsed.get()), IDataModel::ok);
    for (int id = 0; id <= 3; ++id)
    {
        // Compared as text, which lets one loop handle the flags and the name alike.
        juce::var a, b;
        original.getProperty (id, a);
        restored.getProperty (id, b);
        EXPECT_EQ (a.toString(), b.toString()) << "id " << id;
    }
}
}
