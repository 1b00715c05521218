/*
 * Keeps an ordered list of command ids with texts and converts it to and from parallel lists, XML
 * and the rows of a dialog. The dialog works on its own copy: showOptionsDialog fills it, and
 * OptionsHandler brings the rows back through setButtons when it closes with a result other than
 * 0.
 */
#include "ui/controlbar/commands/CommandBarController.h"

#include "ui/controlbar/commands/CommandBarOptionsDialog.h"

namespace CommandBar
{
const juce::Array<juce::CommandID>& getDefaultCommandIds()
{
    static const juce::Array<juce::CommandID> ids { 8993, 8981, 8973, 8219, 8974, 8975, 9031, 9032, 9000, 8995 };
    return ids;
}

/** Takes the dialog's rows when it closed after a change. */
class Controller::OptionsHandler : public juce::ModalComponentManager::Callback
{
public:
    // The controller is held by plain reference, so it must outlive an open dialog.
    OptionsHandler (Controller& owner, OptionsDialog& dialog) : controller (owner), dialogWindow (&dialog) {}

    void modalStateFinished (int result) override
    {
        // The framework deletes the dialog right after this call.
        if (result == 0 || dialogWindow == nullptr)
            return;
        juce::Array<juce::CommandID> ids;
        juce::StringArray texts;
        dialogWindow->getContent().getRows (ids, texts);
        controller.setButtons (ids, texts);
        // setButtons tells nobody, so the listener hears of changes from the dialog only; after
        // setCommands, setButtons, clear or restoreFromXml the caller must refresh what it shows.
        if (controller.listener != nullptr)
            controller.listener->commandBarChanged();
    }

private:
    Controller& controller;
    juce::Component::SafePointer<OptionsDialog> dialogWindow;
};

Controller::Controller (juce::ApplicationCommandManager* manager) : commandManager (manager) {}

Controller::~Controller() = default;

void Controller::setCommands (const juce::Array<juce::CommandID>& commandIds)
{
    if (commandManager == nullptr)
        return;
    buttons.clear();
    for (auto id : commandIds)
        if (auto* info = commandManager->getCommandForID (id))
            buttons.push_back ({ id, info->description });
}

void Controller::getButtons (juce::Array<juce::CommandID>& commandIds, juce::StringArray& texts) const
{
    commandIds.clearQuick();
    texts.clearQuick();
    for (const auto& entry : buttons)
    {
        commandIds.add (entry.commandId);
        texts.add (entry.text);
    }
}

void Controller::setButtons (const juce::Array<juce::CommandID>& commandIds, const juce::StringArray& texts)
{
    if (commandIds.size() != texts.size())
        return;
    buttons.clear();
    for (int i = 0; i < commandIds.size(); ++i)
        buttons.push_back ({ commandIds[i], texts[i] });
}

void Controller::clear()
{
    buttons.clear();
}

std::unique_ptr<juce::XmlElement> Controller::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> (xmlTag);
    auto* commands = element->createNewChildElement ("Commands");
    for (const auto& entry : buttons)
    {
        auto* command = commands->createNewChildElement ("Command");
        command->setAttribute ("id", entry.commandId);
        // An empty text writes no child, and restoreFromXml reads a missing child back as an empty
        // text.
        if (entry.text.isNotEmpty())
            command->addTextElement (entry.text);
    }
    return element;
}

void Controller::restoreFromXml (const juce::XmlElement* element)
{
    if (element == nullptr || ! element->hasTagName (xmlTag))
        return;
    auto* commands = element->getChildByName ("Commands");
    if (commands == nullptr || commands->getNumChildElements() == 0)
        return;

    // The old buttons go only after the checks above. If every child is then skipped, the bar ends
    // up empty.
    buttons.clear();
    for (auto* command : commands->getChildIterator())
    {
        // A missing id reads as 0 as well, so the test below also skips entries without one.
        const int id = command->getIntAttribute ("id");
        if (! command->hasTagName ("Command") || id == 0)
            continue;
        auto* first = command->getFirstChildElement();
        buttons.push_back ({ id, first != nullptr && first->isTextElement() ? first->getText() : juce::String() });
    }
}

OptionsDialog* Controller::showOptionsDialog()
{
    if (commandManager == nullptr)
        return nullptr;
    auto* dialog = new OptionsDialog (*commandManager);
    const int shown = juce::jmin ((int) buttons.size(), OptionsDialog::rowCount);
    for (int i = 0; i < shown; ++i)
        dialog->getContent().setRow (i, buttons[(size_t) i].commandId, buttons[(size_t) i].text);
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    // The modal manager owns the callback and, through the last argument, deletes the dialog when
    // it is dismissed. The returned pointer is therefore valid only while the dialog is open.
    dialog->enterModalState (true, new OptionsHandler (*this, *dialog), true);
    return dialog;
}
}
