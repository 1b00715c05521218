// The view, window and graph-option models: property answers, static-trace notices, and the
// sections they write and read.

#include "TestSupport.h"

#include "app/SoundLevelMeterModel.h"
#include "ui/widgets/GraphOptionsModel.h"
#include "ui/widgets/ViewModel.h"
#include "ui/widgets/WindowModel.h"

namespace
{
struct CountingListener : IDataModel::Listener
{
    void modelChanged (IDataModel*) override { ++changes; }
    int changes = 0;
};

// The sign tells removal from addition, and one common list keeps the order in which the notices
// came.
struct StaticTraceRecorder : IViewModel::StaticTraceListener
{
    void traceRemoved (const juce::String& path) override { events.add ("-" + path); }
    void traceAdded (const juce::String& path) override   { events.add ("+" + path); }
    juce::StringArray events;
};

// Gives a model's section as one line without the XML header, so tests can compare it as a whole
// or parse it again. "(none)" stands for a model that writes no section.
juce::String sectionText (IDataModel& model)
{
    std::unique_ptr<juce::XmlElement> section;
    if (model.toXml (section) != IDataModel::ok || section == nullptr)
        return "(none)";
    return section->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
}
}

TEST (ViewModel, SwitchesAnswerAsTheirTypesAndIdsSay)
{
    ViewModel model;
    CountingListener listener;
    model.addListener (&listener);

    juce::var value;
    EXPECT_EQ (model.getProperty (2, value), IDataModel::ok);
    EXPECT_TRUE ((bool) value);
    EXPECT_EQ (model.getProperty (IViewModel::liveImpulseShown, value), IDataModel::ok);
    EXPECT_FALSE ((bool) value);
    EXPECT_EQ (model.setProperty (5, true), IDataModel::noSuchProperty);
    // Ids are not converted: the text "0" is unknown although the number 0 is a property.
    EXPECT_EQ (model.setProperty ("0", true), IDataModel::noSuchProperty);
    // Neither are values: a switch takes a bool, and the number 1 is refused. None of the refused
    // calls notifies.
    EXPECT_EQ (model.setProperty (0, 1), IViewModel::wrongType);
    EXPECT_EQ (listener.changes, 0);

    EXPECT_EQ (model.setProperty (0, true), IDataModel::ok);   // the same value still notifies
    EXPECT_EQ (model.setProperty (3, false), IDataModel::ok);
    EXPECT_EQ (listener.changes, 2);
    EXPECT_EQ (model.getProperty (3, value), IDataModel::ok);
    EXPECT_FALSE ((bool) value);

    // Unlike setProperty, this stays silent for true on a new model; only the change to false
    // tells the listener.
    model.setStandardLayout (true);
    EXPECT_EQ (listener.changes, 2);
    model.setStandardLayout (false);
    EXPECT_EQ (listener.changes, 3);

    std::unique_ptr<juce::XmlElement> section;
    // The view model has no section of its own: it reports notHandled and leaves the pointer null.
    EXPECT_EQ (model.toXml (section), IDataModel::notHandled);
    EXPECT_EQ (section, nullptr);
    // The listener was declared after the model and is destroyed before it, so it is taken off
    // while both exist.
    model.removeListener (&listener);
}

TEST (ViewModel, StaticTracesTellTheirListenersOfChangesOnly)
{
    ViewModel model;
    StaticTraceRecorder first, second;
    model.addStaticTraceListener (&first);
    model.addStaticTraceListener (&second);
    model.addStaticTraceListener (&first);   // once only

    model.setStaticTrace ("/t/a.srf", true);
    model.setStaticTrace ("/t/b.srf", true);
    model.setStaticTrace ("/t/a.srf", true);    // present: nobody is told
    model.setStaticTrace ("/t/A.srf", false);   // not present (case counts)
    EXPECT_TRUE (model.isStaticTrace ("/t/a.srf"));
    EXPECT_FALSE (model.isStaticTrace ("/t/A.srf"));
    model.removeStaticTraceListener (&second);
    // Clearing reports every trace separately and goes from the last to the first, so b is removed
    // before a. The second recorder has left by then and sees only the additions.
    model.clearStaticTraces();

    EXPECT_EQ (first.events, juce::StringArray ({ "+/t/a.srf", "+/t/b.srf", "-/t/b.srf", "-/t/a.srf" }));
    EXPECT_EQ (second.events, juce::StringArray ({ "+/t/a.srf", "+/t/b.srf" }));
    EXPECT_TRUE (model.getStaticTraces().isEmpty());
}

TEST (WindowModel, ItsSectionHoldsTheTabBarTheMeterAndTheCache)
{
    // The model is given the address, so the variable is declared first and outlives it.
    const int mode = 1;
    WindowModel model (&mode);
    // The id is valid here; it is the empty value that gets noSuchProperty.
    EXPECT_EQ (model.setProperty (IWindowModel::showTabBar, juce::var()), IDataModel::noSuchProperty);

    std::unique_ptr<juce::XmlElement> meterSection;
    ASSERT_EQ (model.getMeterModel()->toXml (meterSection), IDataModel::ok);
    // The meter's part is taken from its own model, so the comparison below checks its place in
    // the section and does not break when its content changes.
    const auto meterText = meterSection->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    EXPECT_EQ (model.getMeterModel()->getTypeName(), SoundLevelMeterModel::typeName);
    EXPECT_EQ (sectionText (model),
               "<windowModel><showTabBar>1</showTabBar>" + meterText + "<capturedTraceCache/></windowModel>");

    CountingListener listener;
    model.addListener (&listener);
    // This model takes a number for a switch, where the view model answers wrongType. The false in
    // the next call equals the stored 0, so it does not notify.
    EXPECT_EQ (model.setProperty (IWindowModel::showTabBar, 0), IDataModel::ok);
    EXPECT_EQ (model.setProperty (IWindowModel::showTabBar, false), IDataModel::ok);   // unchanged
    EXPECT_EQ (listener.changes, 1);
    EXPECT_TRUE (sectionText (model).startsWith ("<windowModel><showTabBar>0</showTabBar>"));

    // Restored: a hidden tab bar comes back hidden; without the key the bar shows.
    const auto stored = juce::parseXML (sectionText (model));
    EXPECT_EQ (model.fromXml (stored.get()), IDataModel::ok);
    juce::var shown;
    model.getProperty (IWindowModel::showTabBar, shown);
    EXPECT_FALSE ((bool) shown);

    const auto withoutKey = juce::parseXML ("<windowModel/>");
    // A missing key means the default: the bar, hidden by the restore before, shows again.
    EXPECT_EQ (model.fromXml (withoutKey.get()), IDataModel::ok);
    model.getProperty (IWindowModel::showTabBar, shown);
    EXPECT_TRUE ((bool) shown);

    const auto otherTag = juce::parseXML ("<GraphModel><showTabBar>0</showTabBar></GraphModel>");
    // The 0 under a foreign tag is not read, so the bar stays shown.
    EXPECT_EQ (model.fromXml (otherTag.get()), IDataModel::wrongSection);
    model.getProperty (IWindowModel::showTabBar, shown);
    EXPECT_TRUE ((bool) shown);
    // One from setProperty and three from fromXml, the refused section included.
    EXPECT_EQ (listener.changes, 4);   // every restore notifies
    model.removeListener (&listener);
}

TEST (GraphOptionsModel, ItsSectionAndItsLimits)
{
    GraphOptionsModel model;
    EXPECT_EQ (sectionText (model),
               "<GraphModel><dBIncrement>1</dBIncrement><foregroundLineThickness>2</foregroundLineThickness>"
               "<backgroundLineThickness>1</backgroundLineThickness></GraphModel>");

    CountingListener listener;
    model.addListener (&listener);
    model.setForegroundLineThickness (7.0f);    // out of 1..5: ignored
    model.setBackgroundLineThickness (0.5f);
    model.setForegroundLineThickness (2.0f);    // unchanged
    EXPECT_EQ (listener.changes, 0);
    model.setForegroundLineThickness (3.5f);
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (model.setProperty (IGraphModel::dBIncrement, 3), IDataModel::ok);
    juce::var increment;
    EXPECT_EQ (model.getProperty (IGraphModel::dBIncrement, increment), IDataModel::ok);
    // The whole number 3 went in, but the increment is kept and given back as floating point.
    EXPECT_TRUE (increment.isDouble());
    EXPECT_DOUBLE_EQ ((double) increment, 3.0);
    EXPECT_EQ (model.setProperty (1, 3), IDataModel::noSuchProperty);

    struct Case { const char* section; float increment, foreground, background; };
    // Each row gives a section and the values expected after reading it. The limits of 1 to 5 hold
    // for the setters but not here, where a thickness of 7 is taken. An increment of 0 or below
    // becomes 1.
    const Case cases[] = {
        { "<GraphModel><foregroundLineThickness>7</foregroundLineThickness></GraphModel>", 1.0f, 7.0f, 1.0f },
        { "<GraphModel><dBIncrement>0</dBIncrement><backgroundLineThickness>2.5</backgroundLineThickness></GraphModel>", 1.0f, 2.0f, 2.5f },
        { "<GraphModel><dBIncrement>-1</dBIncrement></GraphModel>", 1.0f, 2.0f, 1.0f },
        { "<GraphModel><dBIncrement>3</dBIncrement></GraphModel>", 3.0f, 2.0f, 1.0f },
    };
    // The same model reads all the sections, so keys that are absent must return to the defaults
    // 1, 2 and 1: the 7 from the first row is 2 again after the second.
    for (const auto& c : cases)
    {
        const auto element = juce::parseXML (c.section);
        EXPECT_EQ (model.fromXml (element.get()), IDataModel::ok) << c.section;
        EXPECT_FLOAT_EQ (model.getDbIncrement(), c.increment) << c.section;
        EXPECT_FLOAT_EQ (model.getForegroundLineThickness(), c.foreground) << c.section;
        EXPECT_FLOAT_EQ (model.getBackgroundLineThickness(), c.background) << c.section;
    }

    const auto otherTag = juce::parseXML ("<windowModel><dBIncrement>3</dBIncrement></windowModel>");
    EXPECT_EQ (model.fromXml (otherTag.get()), IDataModel::wrongSection);
    // A refused section is not without effect: the last row left an increment of 3, and the
    // refusal sets it back to the default 1. The 3 in the foreign section is not read.
    EXPECT_FLOAT_EQ (model.getDbIncrement(), 1.0f);
    model.removeListener (&listener);
}
