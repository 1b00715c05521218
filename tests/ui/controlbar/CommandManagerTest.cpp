/*
 * Runs commands through the command manager in both ways it offers: directly on the calling
 * thread, and posted from another thread to be carried out by the message loop. A recording
 * command counts its runs and its destruction in counters owned by the test, so the outcome can be
 * read after the command is gone. The gain report command is checked for how it cleans and refuses
 * its input.
 */
#include "TestSupport.h"

#include "commands/CCommandGainReport.h"
#include "commands/CommandManager.h"

namespace
{
class RecordingCommand : public ICommand
{
public:
    RecordingCommand (std::atomic<int>& runs, std::atomic<int>& deletions, bool result)
        : runCount (runs), deletionCount (deletions), answer (result) {}
    ~RecordingCommand() override { ++deletionCount; }

    bool execute() override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        ++runCount;
        return answer;
    }

private:
    std::atomic<int>& runCount;
    std::atomic<int>& deletionCount;
    const bool answer;
};
}

TEST (CommandManager, ExecuteRunsAtOnceAndNeedsACommand)
{
    // The command lives on the stack, so execute must not take ownership. The count is 1 without
    // the message loop having been run.
    std::atomic<int> runs { 0 }, deletions { 0 };
    RecordingCommand command (runs, deletions, true);
    EXPECT_TRUE (getCommandManager().execute (&command));
    EXPECT_EQ (runs.load(), 1);
    EXPECT_FALSE (getCommandManager().execute (nullptr));
}

TEST (CommandManager, PostedCommandsRunOnceOnTheMessageThreadAndAreDeleted)
{
    // A command that answers false has to be deleted just like one that succeeds.
    for (const bool result : { true, false })
    {
        std::atomic<int> runs { 0 }, deletions { 0 };
        std::thread poster ([&] { getCommandManager().post (std::make_unique<RecordingCommand> (runs, deletions, result)); });
        poster.join();

        // Waiting for the deletion, which comes after the run, makes the run count below final.
        EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return deletions.load() == 1; }));
        EXPECT_EQ (runs.load(), 1);
    }
}

TEST (CCommandGainReport, SetTrimsAndExecuteRefusesIncompleteReports)
{
    CCommandGainReport command;
    command.set ("  Desk IO \t", 1, 12.0f, 1679.0f);
    EXPECT_EQ (command.deviceName, "Desk IO");
    EXPECT_EQ (command.channelIndex, 1);
    EXPECT_EQ (command.gain, 12.0f);
    EXPECT_EQ (command.fullScaleVolts, 1679.0f);

    struct Case { const char* name; int channel; float fullScale; };
    // Each row breaks one condition: empty name, negative channel, zero full scale, negative full
    // scale.
    const Case refused[] = { { "", 0, 1679.0f }, { "IO", -1, 1679.0f }, { "IO", 0, 0.0f }, { "IO", 0, -1.0f } };
    for (const auto& c : refused)
    {
        command.set (c.name, c.channel, 6.0f, c.fullScale);
        EXPECT_FALSE (command.execute());
    }

    command.reset();
    EXPECT_TRUE (command.deviceName.isEmpty());
    EXPECT_EQ (command.fullScaleVolts, 0.0f);
}
