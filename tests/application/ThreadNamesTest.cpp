// The program's threads as `top -H` and `ps -L` show them: each under a name of its own.

#include "RunningApp.h"

#include <algorithm>

namespace
{
using namespace vantor::test;

juce::StringArray threadNamesOf (pid_t pid)
{
    juce::StringArray names;
    for (const auto& task : juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
        names.add (task.getChildFile ("comm").loadFileAsString().trim());
    return names;
}

TEST (Application, ItsThreadsReachTheSystemUnderNamesThatSayWhatTheyDo)
{
    ScopedFreshHome home;
    RunningApp app;
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (waitFor ([] { return windowTitledExists (mainWindowTitle); }, 20000)) << "no main window";

    // The data library's two trees each scan on a thread of their own from the start; a name
    // longer than the system keeps would leave them under the program's name.
    juce::StringArray names;
    ASSERT_TRUE (waitFor ([&]
    {
        names = threadNamesOf (app.getPid());
        return std::count (names.begin(), names.end(), juce::String ("trace scanner")) == 2;
    }, 10000)) << names.joinIntoString (", ");

    EXPECT_TRUE (app.quit());
}
}
