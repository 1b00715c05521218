// The command bar's button set and its stored form "CommandBar".
#include "TestCommandTarget.h"
#include "TestSupport.h"

#include "ui/controlbar/commands/CommandBarController.h"

namespace vantor::test
{
namespace
{
// Runs a controller against a real command manager that knows the six commands of the test target,
// so ids such as 4242 are unknown to it. Tests fill the set through setCommands, setButtons or
// restore and read it back as "id=text" pairs, which makes order, ids and texts checkable in one
// comparison.
class CommandBarController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        commands.registerAllCommandsForTarget (&target);
        commands.setFirstCommandTarget (&target);
    }

    // The manager holds a plain pointer to its first target, so it is cleared before the fixture's
    // members go.
    void TearDown() override { commands.setFirstCommandTarget (nullptr); }

    juce::String buttonsText() const { return vantor::test::buttonsText (controller); }

    void restore (const juce::String& xml)
    {
        auto element = juce::parseXML (xml);
        // A failed ASSERT leaves just this helper, not the calling test; the XML is printed so the
        // bad input can be found.
        ASSERT_NE (element, nullptr) << xml;
        controller.restoreFromXml (element.get());
    }

    TestCommandTarget target;
    juce::ApplicationCommandManager commands;
    // Declared after the manager it points to, so it is built later and destroyed earlier.
    CommandBar::Controller controller { &commands };
};

TEST_F (CommandBarController, SetCommandsKeepsKnownIdsWithTheirDescriptions)
{
    // The unknown 4242 drops out and the others keep their order. The text is the description, so
    // 8973 reads "Reset Avg" and not its short name "Reset Averager".
    controller.setCommands ({ 8993, 4242, 8973, 8219, 9014 });
    EXPECT_EQ (buttonsText(), "8993=Data Bar,8973=Reset Avg,8219=New Tab,9014=Left");

    // The ten ids of a fresh bar: only the ones this manager knows stay.
    controller.setCommands (CommandBar::getDefaultCommandIds());
    EXPECT_EQ (buttonsText(), "8993=Data Bar,8981=Capture,8973=Reset Avg,8219=New Tab");
    EXPECT_EQ (CommandBar::getDefaultCommandIds(),
               juce::Array<juce::CommandID> ({ 8993, 8981, 8973, 8219, 8974, 8975, 9031, 9032, 9000, 8995 }));

    // With no manager nothing can be looked up: setCommands leaves the set as it was, while
    // setButtons still works because it brings its own texts.
    CommandBar::Controller withoutManager { nullptr };
    withoutManager.setButtons ({ 1 }, { "kept" });
    withoutManager.setCommands ({ 8993 });
    juce::Array<juce::CommandID> ids;
    juce::StringArray texts;
    withoutManager.getButtons (ids, texts);
    EXPECT_EQ (texts, juce::StringArray ("kept"));
    EXPECT_EQ (withoutManager.showOptionsDialog(), nullptr);
}

TEST_F (CommandBarController, SetButtonsNeedsListsOfOneLength)
{
    controller.setButtons ({ 8993, 8981 }, { "A", "B" });
    // One id against two texts is ignored as a whole, so the earlier pair survives.
    controller.setButtons ({ 8993 }, { "X", "Y" });
    EXPECT_EQ (buttonsText(), "8993=A,8981=B");
    controller.clear();
    EXPECT_EQ (buttonsText(), "");
}

TEST_F (CommandBarController, StoredFormRoundTripsByteForByte)
{
    // setButtons does not check ids against the manager: 77 stays, even with an empty text. The
    // last text holds characters that XML must escape.
    controller.setButtons ({ 8993, 9031, 77, 8981 }, { "Data Bar", "dB +", "", "A & <B>" });
    const auto written = controller.createXml()->toString();
    EXPECT_TRUE (written.contains ("<CommandBar>")) << written;
    EXPECT_TRUE (written.contains ("<Command id=\"9031\">dB +</Command>")) << written;

    CommandBar::Controller reread { &commands };
    auto parsed = juce::parseXML (written);
    ASSERT_NE (parsed, nullptr);
    reread.restoreFromXml (parsed.get());
    // Comparing the second writing with the first covers ids, order, texts and escaping at once.
    EXPECT_EQ (reread.createXml()->toString(), written);
}

TEST_F (CommandBarController, RestoreTakesWellFormedEntriesAndKeepsTheSetOtherwise)
{
    struct Case
    {
        const char* what;
        const char* xml;
        const char* buttons;
    };
    const Case cases[] = {
        { "bad ids skipped", "<CommandBar><Commands><Command>none</Command><Command id=\"0\">zero</Command>"
                             "<Command id=\"x\">letters</Command><Command id=\"8981\">Snap</Command></Commands></CommandBar>",
          "8981=Snap" },
        { "unknown ids kept", "<CommandBar><Commands><Command id=\"4242\">Gone</Command><Command id=\"8993\"/></Commands></CommandBar>",
          "4242=Gone,8993=" },
        { "other tags skipped", "<CommandBar><Commands><Button id=\"8993\">B</Button><Command id=\"8973\">R</Command></Commands></CommandBar>",
          "8973=R" },
        { "only other tags empty the set", "<CommandBar><Commands><Button id=\"8993\">B</Button></Commands></CommandBar>", "" },
        { "no children keep the defaults", "<CommandBar><Commands/></CommandBar>", "8993=Data Bar,8981=Capture" },
        { "no Commands keeps the defaults", "<CommandBar><Other/></CommandBar>", "8993=Data Bar,8981=Capture" },
        { "another tag keeps the defaults", "<CommandBarX><Commands><Command id=\"8973\">R</Command></Commands></CommandBarX>",
          "8993=Data Bar,8981=Capture" },
    };
    for (const auto& c : cases)
    {
        // Each case starts from the same two buttons, so "kept" and "emptied" give different
        // results and no case inherits the previous one's set.
        controller.setCommands ({ 8993, 8981 });
        restore (c.xml);
        EXPECT_EQ (buttonsText(), c.buttons) << c.what;
    }

    controller.setCommands ({ 8993 });
    controller.restoreFromXml (nullptr);
    EXPECT_EQ (buttonsText(), "8993=Data Bar");
}

TEST_F (CommandBarController, TwelveStoredButtonsStayTwelve)
{
    juce::String xml ("<CommandBar><Commands>");
    // Gives ids 9101 to 9112, none of them known to the manager; the controller itself sets no
    // limit of ten.
    for (int i = 1; i <= 12; ++i)
        xml << "<Command id=\"" << (9100 + i) << "\">B" << i << "</Command>";
    restore (xml + "</Commands></CommandBar>");

    juce::Array<juce::CommandID> ids;
    juce::StringArray texts;
    controller.getButtons (ids, texts);
    ASSERT_EQ (ids.size(), 12);
    EXPECT_EQ (ids.getLast(), 9112);
    EXPECT_EQ (texts[11], "B12");
}
}
}
