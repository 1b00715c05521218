#pragma once

#include "ui/controlbar/commands/CommandBarController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace vantor::test
{
/** A command target with a few commands in the program's ids, counting what it performs.
    Registered with a command manager of the test's own as its first target. */
class TestCommandTarget : public juce::ApplicationCommandTarget
{
public:
    struct Command
    {
        juce::CommandID id;
        juce::String shortName, description, category;
        bool withKey;
    };

    /** "Data Bar" (8993), "Capture" (8981), "Reset Averager" (8973, description "Reset Avg"),
        "Left" (9014, a scroll command), "No Words" (8977, no description), all with a key;
        "New Tab" (8219) without a key. */
    static const std::vector<Command>& commands()
    {
        static const std::vector<Command> list {
            { 8993, "Data Bar", "Data Bar", "View", true },
            { 8981, "Capture", "Capture", "Traces", true },
            { 8973, "Reset Averager", "Reset Avg", "View", true },
            { 9014, "Left", "Left", "Graph", true },
            { 8977, "No Words", "", "Graph", true },
            { 8219, "New Tab", "New Tab", "View", false },
        };
        return list;
    }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

    void getAllCommands (juce::Array<juce::CommandID>& ids) override
    {
        for (const auto& command : commands())
            ids.add (command.id);
    }

    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        for (const auto& command : commands())
            if (command.id == id)
            {
                info.setInfo (command.shortName, command.description, command.category, 0);
                if (command.withKey)
                    info.addDefaultKeypress ('a' + (int) (id % 26), 0);
                info.setActive (! disabled.count (id));
            }
    }

    bool perform (const InvocationInfo& info) override
    {
        ++performed[info.commandID];
        return true;
    }

    std::map<juce::CommandID, int> performed;
    std::map<juce::CommandID, bool> disabled;
};

/** The controller's buttons as "id=text" joined by commas. */
inline juce::String buttonsText (const CommandBar::Controller& controller)
{
    juce::Array<juce::CommandID> ids;
    juce::StringArray texts;
    controller.getButtons (ids, texts);
    juce::StringArray lines;
    for (int i = 0; i < ids.size(); ++i)
        lines.add (juce::String (ids[i]) + "=" + texts[i]);
    return lines.joinIntoString (",");
}
}
