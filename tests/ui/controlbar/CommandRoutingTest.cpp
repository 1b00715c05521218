// Routing of keyboard and menu commands in a real top-level window on the test display: a
// component whose successor is not set passes what it does not handle to its parent's
// target; once its owner names a successor, that target gets it instead.

#include "TestSupport.h"
#include "XDriver.h"

#include "commands/CommandManager.h"
#include "app/SerializedApplicationCommandTarget.h"

using namespace vantor::test;

namespace
{
constexpr juce::CommandID routedCommand = 0x7001;   // handled by the parent and the explicit target
constexpr juce::CommandID ownCommand = 0x7002;      // handled by the child itself

/** Records the commands it performed; handles the ids it is given. */
template <typename Base>
class Recorder : public Base
{
public:
    explicit Recorder (juce::Array<juce::CommandID> ids) : handled (std::move (ids)) {}

    void getAllCommands (juce::Array<juce::CommandID>& commands) override { commands.addArray (handled); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        // A target describes only its own commands; the others stay disabled for it.
        if (handled.contains (id))
            info.setInfo ("Command " + juce::String (id), {}, "Test", 0);
    }
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        performed.add (info.commandID);
        return true;
    }

    juce::Array<juce::CommandID> handled, performed;
};

/** The top-level component: a target of its own, with a serialized child. */
class ParentComponent : public juce::Component, public Recorder<juce::ApplicationCommandTarget>
{
public:
    ParentComponent() : Recorder (juce::Array<juce::CommandID> { routedCommand }) {}
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
};

class ChildComponent : public juce::Component, public Recorder<SerializedApplicationCommandTarget>
{
public:
    ChildComponent() : Recorder (juce::Array<juce::CommandID> { ownCommand }) { setWantsKeyboardFocus (true); }
};

class ExplicitTarget : public Recorder<juce::ApplicationCommandTarget>
{
public:
    ExplicitTarget() : Recorder (juce::Array<juce::CommandID> { routedCommand }) {}
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
};

class CommandRouting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";

        parent.setName ("Command routing");
        parent.setSize (200, 120);
        child.setBounds (20, 20, 160, 80);
        parent.addAndMakeVisible (child);
        parent.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        parent.setVisible (true);
    }

    void TearDown() override
    {
        parent.removeFromDesktop();
        CommandManager::deleteInstance();
    }

    ParentComponent parent;
    ChildComponent child;
    ExplicitTarget explicitTarget;
};
}

TEST_F (CommandRouting, UnhandledCommandsGoToTheParentUntilASuccessorIsNamed)
{
    EXPECT_EQ (child.getNextCommandTarget(), &parent);
    EXPECT_TRUE (child.invokeDirectly (routedCommand, false));
    EXPECT_EQ (parent.performed, juce::Array<juce::CommandID> ({ routedCommand }));

    child.setNextCommandTarget (&explicitTarget);
    EXPECT_TRUE (child.invokeDirectly (routedCommand, false));
    EXPECT_EQ (explicitTarget.performed, juce::Array<juce::CommandID> ({ routedCommand }));
    EXPECT_EQ (parent.performed.size(), 1);

    // The child's own command stays with it; clearing the successor restores the parent.
    EXPECT_TRUE (child.invokeDirectly (ownCommand, false));
    EXPECT_EQ (child.performed, juce::Array<juce::CommandID> ({ ownCommand }));
    child.setNextCommandTarget (nullptr);
    EXPECT_TRUE (child.invokeDirectly (routedCommand, false));
    EXPECT_EQ (parent.performed.size(), 2);
}

TEST_F (CommandRouting, AKeyPressedInTheFocusedChildTakesTheSameRoad)
{
    auto& commands = getCommandManager().getApplicationCommandManager();
    juce::ApplicationCommandInfo info (routedCommand);
    info.setInfo ("Route", {}, "Test", 0);
    info.addDefaultKeypress ('r', juce::ModifierKeys::noModifiers);
    commands.registerCommand (info);
    parent.addKeyListener (commands.getKeyMappings());

    XDriver driver (parent);
    ASSERT_TRUE (driver.focus());
    child.grabKeyboardFocus();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return child.hasKeyboardFocus (false); }));

    ASSERT_TRUE (driver.key ("r"));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return parent.performed.size() == 1; }));

    child.setNextCommandTarget (&explicitTarget);
    ASSERT_TRUE (driver.key ("r"));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return explicitTarget.performed.size() == 1; }));
    EXPECT_EQ (parent.performed.size(), 1);
    parent.removeKeyListener (commands.getKeyMappings());
}
