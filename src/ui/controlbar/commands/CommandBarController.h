#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace CommandBar
{
class OptionsDialog;

/** The command ids of a fresh command bar, in bar order: data bar, capture, reset averages,
    new tab, new spectrum, new transfer function, dB up, dB down, SPL meter, control bar. */
const juce::Array<juce::CommandID>& getDefaultCommandIds();

/** The one set of command buttons every main window shows along its bottom (each an
    application command and a short text), stored as the "CommandBar" section and edited in
    the "Command Bar Configuration" dialog.

    Stored form: <CommandBar><Commands><Command id="8993">Data Bar</Command>...</Commands>
    </CommandBar>, one "Command" per button in bar order. Message thread only. */
class Controller
{
public:
    /** Told after the user changed the buttons in the dialog. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void commandBarChanged() = 0;
    };

    static inline const juce::String xmlTag { "CommandBar" };

    /** The command manager is not owned; without one, setCommands does nothing and the dialog
        cannot open. */
    explicit Controller (juce::ApplicationCommandManager* commandManager);
    ~Controller();

    /** Not owned; null for none. */
    void setListener (Listener* newListener) noexcept { listener = newListener; }

    /** One button per id the command manager knows, in order, with the command's description
        as its text; unknown ids are skipped and no limit is applied. */
    void setCommands (const juce::Array<juce::CommandID>& commandIds);
    /** The buttons as two parallel lists (cleared first). */
    void getButtons (juce::Array<juce::CommandID>& commandIds, juce::StringArray& texts) const;
    /** Replaces the buttons by the pairs; nothing when the lists differ in length. */
    void setButtons (const juce::Array<juce::CommandID>& commandIds, const juce::StringArray& texts);
    void clear();

    /** The stored form (the caller owns it). */
    std::unique_ptr<juce::XmlElement> createXml() const;
    /** Takes the buttons from a stored form: needs a "CommandBar" with a "Commands" child
        that has at least one child element, else nothing changes; then every "Command" child
        whose integer "id" is not 0 becomes a button with its text, whether or not the command
        exists (the user bar leaves out what it cannot run). */
    void restoreFromXml (const juce::XmlElement* element);

    /** Opens the dialog, centred, modal without blocking, showing the first ten buttons;
        closing it after a change (OK, the close button or Escape) takes its rows with a
        command as the new buttons and tells the listener. The dialog deletes itself; it is
        returned for tests (null without a command manager). */
    OptionsDialog* showOptionsDialog();

private:
    class OptionsHandler;
    struct Entry
    {
        juce::CommandID commandId;
        juce::String text;
    };

    juce::ApplicationCommandManager* commandManager;
    std::vector<Entry> buttons;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Controller)
};
}
