// The input-meters and sound-level-meter models: setters, sections and restore rules.

#include "app/InputMetersModel.h"
#include "app/SoundLevelMeterModel.h"

#include <gtest/gtest.h>

namespace
{
// Drives the two settings models through their setters and checks both the notifications they send
// and the XML section they write and restore. A CountingListener is registered on a model and adds
// up its modelChanged calls, so a test can tell a real change from a repeated value. The counts
// run on within a test, so each expected number includes the earlier calls. Where preparing
// setters would notify too, they run before addListener.
struct CountingListener : IDataModel::Listener
{
    void modelChanged (IDataModel*) override { ++calls; }
    int calls = 0;
};

// Without header and line breaks the section compares against one literal, which pins the order of
// the children as well as their texts.
juce::String singleLine (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

TEST (InputMetersModel, SettersNotifyOnlyChangesAndTheSectionKeepsItsOrder)
{
    InputMetersModel model;
    CountingListener listener;
    model.addListener (&listener);

    // These are the values a new model already holds, so none of the four calls may notify.
    model.setWindowVisible (false);
    model.setVerticalOrientation (true);
    model.setWindowPosition (0, 0);
    model.setMeterSize (0, 0);
    EXPECT_EQ (listener.calls, 0);

    model.setWindowPosition (0, 7);     // one number differs
    model.setMeterSize (30, 0);
    model.setWindowVisible (true);
    model.setVerticalOrientation (false);
    // One call per setter that changed something: a position or size counts once, even if only one
    // of its two numbers differs.
    EXPECT_EQ (listener.calls, 4);

    std::unique_ptr<juce::XmlElement> section;
    ASSERT_EQ (model.toXml (section), IDataModel::ok);
    EXPECT_EQ (singleLine (*section),
               "<inputMetersModel><windowVisible>1</windowVisible><verticalOrientation>0</verticalOrientation>"
               "<windowPositionX>0</windowPositionX><windowPositionY>7</windowPositionY>"
               "<meterWidth>30</meterWidth><meterHeight>0</meterHeight></inputMetersModel>");

    // A new model is hidden, vertical and zero-sized, so each value checked below must have come
    // from the section.
    InputMetersModel restored;
    ASSERT_EQ (restored.fromXml (section.get()), IDataModel::ok);
    EXPECT_TRUE (restored.isWindowVisible());
    EXPECT_FALSE (restored.isVerticalOrientation());
    EXPECT_EQ (restored.getWindowPosition(), juce::Point<int> (0, 7));
    EXPECT_EQ (restored.getMeterWidth(), 30);

    juce::var value;
    EXPECT_EQ (model.getProperty (0, value), IDataModel::notHandled);
    EXPECT_EQ (model.setProperty (0, 1), IDataModel::notHandled);

    // A null section is no error: it puts the model back to its defaults, here from visible and 30
    // wide to hidden and 0.
    EXPECT_EQ (restored.fromXml (nullptr), IDataModel::ok);
    EXPECT_FALSE (restored.isWindowVisible());
    EXPECT_TRUE (restored.isVerticalOrientation());
    EXPECT_EQ (restored.getMeterWidth(), 0);
}

TEST (SoundLevelMeterModel, DefaultsAndSectionOrder)
{
    const auto model = SoundLevelMeterModel::create();
    std::unique_ptr<juce::XmlElement> section;
    ASSERT_EQ (model->toXml (section), IDataModel::ok);
    // Empty texts are written as empty elements rather than left out, and -1 stands for no channel
    // chosen yet. The leqTime is in milliseconds: 600000 is ten minutes.
    EXPECT_EQ (singleLine (*section),
               "<soundLevelMeterModel><sourceName/><channelIndex>-1</channelIndex><channelName/>"
               "<splType>1</splType><splResponse>2</splResponse><splWeighting>1</splWeighting>"
               "<leqTime>600000</leqTime><leqWeighting>1</leqWeighting><active>0</active>"
               "<clockVisible>0</clockVisible><log>0</log><logInterval>1</logInterval><logPath/>"
               "<metricId>1</metricId></soundLevelMeterModel>");
}

TEST (SoundLevelMeterModel, MetricIdChangesSilentlyAndIsWrittenWithTheNextChange)
{
    auto model = SoundLevelMeterModel::create();
    CountingListener listener;
    model->addListener (&listener);

    model->setMetricId (5);
    // The id is stored without a modelChanged call, so a listener can pick it up only when some
    // other value changes.
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (model->getMetricId(), 5);

    model->setSplWeighting (2);
    model->setSplWeighting (2);
    EXPECT_EQ (listener.calls, 1);

    std::unique_ptr<juce::XmlElement> section;
    model->toXml (section);
    EXPECT_EQ (section->getChildByName ("metricId")->getAllSubText(), "5");
}

TEST (SoundLevelMeterModel, AnInputIsSetAtOnceWithOneNotification)
{
    auto model = SoundLevelMeterModel::create();
    // Set before the listener is added, so that its own notification does not count.
    model->setLogPath ("/logs/Input 1.txt");
    CountingListener listener;
    model->addListener (&listener);

    model->setInput ("Desk", "Mic", 0);
    // Source, channel name and index (-1 to 0) all change, yet the listener hears of them in a
    // single call.
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (model->getSourceName(), "Desk");
    EXPECT_EQ (model->getChannelName(), "Mic");
    EXPECT_EQ (model->getChannelIndex(), 0);
    // setInput moves the log path along with the channel name, as setChannelName does: folder and
    // extension stay, "Input 1" becomes "Mic".
    EXPECT_EQ (model->getLogPath(), "/logs/Mic.txt");

    model->setInput ("Desk", "Mic", 0);
    EXPECT_EQ (listener.calls, 1);
    // The index alone is enough to count as a change.
    model->setInput ("Desk", "Mic", 1);
    EXPECT_EQ (listener.calls, 2);
}

// The name also becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct RenameCase
{
    const char* name;
    const char* logPath;
    const char* newChannel;
    const char* expectedPath;
};

// Test names show the case's name, not its bytes.
void PrintTo (const RenameCase& c, std::ostream* os) { *os << c.name; }

class ChannelRenameTest : public ::testing::TestWithParam<RenameCase> {};

TEST_P (ChannelRenameTest, LogPathFollowsTheChannelName)
{
    const auto& c = GetParam();
    auto model = SoundLevelMeterModel::create();
    // The channel name comes first because setting it later would already rewrite the path under
    // test.
    model->setChannelName ("Input 1");
    model->setLogPath (c.logPath);
    CountingListener listener;
    model->addListener (&listener);

    model->setChannelName (c.newChannel);
    EXPECT_EQ (model->getChannelName(), c.newChannel);
    EXPECT_EQ (model->getLogPath(), c.expectedPath);
    // Name and path change under one notification, and the cases that leave the path alone still
    // notify for the name.
    EXPECT_EQ (listener.calls, 1);
}

// The part between the last separator and the last dot after it is replaced, whatever it was:
// "a.b.csv" becomes "Mic.csv", while the dot in "Logs.old" is no extension. Separators and leading
// dots are dropped from the new name, so "../../etc/x" gives "etcx"; ".." leaves nothing, so the
// path stays although the channel name still changes.
INSTANTIATE_TEST_SUITE_P (Paths, ChannelRenameTest, ::testing::Values (
    RenameCase { "sameFolderAndExtension", "/home/u/Logs/Input 1.txt", "Mic 2", "/home/u/Logs/Mic 2.txt" },
    RenameCase { "noExtension", "/home/u/Logs/Input 1", "Mic 2", "/home/u/Logs/Mic 2" },
    RenameCase { "dotInFolderOnly", "/home/u/Logs.old/Input1", "Mic", "/home/u/Logs.old/Mic" },
    RenameCase { "lastDotCounts", "/l/a.b.csv", "Mic", "/l/Mic.csv" },
    RenameCase { "emptyPathStaysEmpty", "", "Mic 2", "" },
    RenameCase { "separatorInNameStaysInFolder", "/l/Input 1.txt", "../../etc/x", "/l/etcx.txt" },
    RenameCase { "dotsOnlyKeepThePath", "/l/Input 1.txt", "..", "/l/Input 1.txt" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (SoundLevelMeterModel, RestoreResetsNumbersButKeepsTextsWithoutASection)
{
    auto model = SoundLevelMeterModel::create();
    model->setSourceName ("Card");
    model->setChannelName ("In 3");
    model->setLogPath ("/l/In 3.txt");
    model->setLeqTime (1000);
    model->setActive (true);

    // Without a section the numbers and flags go back to their defaults but the texts survive, and
    // the result is still ok.
    EXPECT_EQ (model->fromXml (nullptr), IDataModel::ok);
    EXPECT_EQ (model->getSourceName(), "Card");
    EXPECT_EQ (model->getLogPath(), "/l/In 3.txt");
    EXPECT_EQ (model->getLeqTime(), SoundLevelMeterModel::defaultLeqTimeMs);
    EXPECT_FALSE (model->isActive());

    // A section of the right tag reads the texts, so missing ones become empty; numbers
    // with empty text keep their defaults.
    const auto section = juce::parseXML ("<soundLevelMeterModel><channelName>In 4</channelName>"
                                         "<splType></splType><splResponse>3</splResponse><log>1</log></soundLevelMeterModel>");
    EXPECT_EQ (model->fromXml (section.get()), IDataModel::ok);
    EXPECT_EQ (model->getSourceName(), "");
    EXPECT_EQ (model->getChannelName(), "In 4");
    EXPECT_EQ (model->getSplType(), 1);
    EXPECT_EQ (model->getSplResponse(), 3);
    EXPECT_TRUE (model->isLog());

    const auto foreign = juce::parseXML ("<appModel/>");
    // A wrong tag is reported and the texts stay, but the log flag set above is cleared: the
    // numbers are reset even when the section is refused.
    EXPECT_EQ (model->fromXml (foreign.get()), IDataModel::wrongSection);
    EXPECT_EQ (model->getChannelName(), "In 4");
    EXPECT_FALSE (model->isLog());
}
}
