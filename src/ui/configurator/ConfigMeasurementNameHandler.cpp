/*
 * Checks a name typed for a measurement and applies it through CDataMgr, asking first when other
 * measurements are concerned. changeName refuses empty and taken names at once; otherwise it
 * renames directly or opens one of two questions. The questions return before they are answered,
 * so the two callback classes carry copies of the names and id, finish the work and then notify
 * the listener.
 */
#include "ui/configurator/ConfigMeasurementNameHandler.h"

#include "data/CDataMgr.h"
#include "data/MeasurementGroup.h"
#include "ui/widgets/BubbleMessage.h"

namespace
{
constexpr int bubbleMs = 5000;

using ListenerReference = juce::WeakReference<ConfigMeasurementSettings::Listener>;

void notify (ListenerReference& listener)
{
    // Null once the host has been destroyed, which can happen while a question is open.
    if (auto* host = listener.get())
        host->measurementSettingsChanged();
}
}

// Waits for the answer on taking over a name that already exists. OK applies it; any other result
// leaves the data alone and cancels the edit.
class ConfigMeasurementNameHandler::AssumeExistingHandler : public juce::ModalComponentManager::Callback
{
public:
    AssumeExistingHandler (const juce::String& id, const juce::String& name, juce::TextEditor* nameEditor,
                           ConfigMeasurementSettings::Listener* host)
        : measurementId (id), newName (name), editor (nameEditor), listener (host)
    {
    }

    void modalStateFinished (int result) override
    {
        if (result == 1)
        {
            CDataMgr::getInstance()->setMeasurementName (measurementId, newName, true);
            notify (listener);
        }
        else if (editor != nullptr)
        {
            // Escape lets the editor's owner end the edit in its own way. In the group table the
            // editor is already closed by then, and endNameEdit does nothing.
            editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }
    }

private:
    const juce::String measurementId, newName;
    juce::Component::SafePointer<juce::TextEditor> editor;
    ListenerReference listener;
};

class ConfigMeasurementNameHandler::ChangeAllHandler : public juce::ModalComponentManager::Callback
{
public:
    ChangeAllHandler (const juce::String& oldNameToUse, const juce::String& name, const juce::String& id,
                      ConfigMeasurementSettings::Listener* host)
        : oldName (oldNameToUse), newName (name), measurementId (id), listener (host)
    {
    }

    void modalStateFinished (int result) override
    {
        // Yes is 1 and renames every measurement of the old name, No is 2 and renames this one
        // alone. Cancel is 0 and returns without notifying, as nothing has changed.
        if (result == 1)
            CDataMgr::getInstance()->renameMeasurements (oldName, newName);
        else if (result == 2)
            CDataMgr::getInstance()->setMeasurementName (measurementId, newName, false);
        else
            return;
        notify (listener);
    }

private:
    const juce::String oldName, newName, measurementId;
    ListenerReference listener;
};

// True means the editor may close, not that the name has changed: it is also returned for an
// unchanged name, for a tab or measurement that is gone, and while a question is still open.
bool ConfigMeasurementNameHandler::changeName (const juce::String& tabName, const juce::String& oldName,
                                               ConfigMeasurementSettings::Listener* listener, juce::TextEditor& editor)
{
    const auto newName = editor.getText().trim();
    if (newName.isEmpty())
    {
        showBubbleMessage (editor, emptyNameText, bubbleMs);
        return false;
    }
    if (newName == oldName)
        return true;

    auto& manager = *CDataMgr::getInstance();
    const auto* tab = manager.findGroup (tabName);
    if (tab == nullptr)
        return true;
    // The second test lets a measurement change only the case of its own name, such as "mic" to
    // "Mic", even if the tab counts that name as taken.
    if (! tab->isMeasurementNameFree (newName) && ! newName.equalsIgnoreCase (oldName))
    {
        showBubbleMessage (editor, takenNameText, bubbleMs);
        return false;
    }

    const auto measurementId = tab->getMeasurementIdForName (oldName);
    if (measurementId.isEmpty())
        return true;

    // An existing new name takes precedence: renaming "L" to "R" asks about adopting "R" if it is
    // in use, even when several measurements are called "L". The question about all "L" comes only
    // when "R" is unused.
    if (manager.countMeasurementsNamed (newName) > 0)
        askAssumeExisting (measurementId, newName, &editor, listener);
    else if (manager.countMeasurementsNamed (oldName) > 1)
        askChangeAll (oldName, newName, measurementId, listener);
    else
    {
        manager.setMeasurementName (measurementId, newName, false);
        if (listener != nullptr)
            listener->measurementSettingsChanged();
    }
    return true;
}

void ConfigMeasurementNameHandler::askAssumeExisting (const juce::String& measurementId, const juce::String& newName,
                                                      juce::TextEditor* editor, ConfigMeasurementSettings::Listener* listener)
{
    // The modal manager takes ownership of the handler and deletes it after the answer.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, questionTitle, adoptQuestionText, {}, {}, nullptr,
                                        new AssumeExistingHandler (measurementId, newName, editor, listener));
}

void ConfigMeasurementNameHandler::askChangeAll (const juce::String& oldName, const juce::String& newName,
                                                 const juce::String& measurementId, ConfigMeasurementSettings::Listener* listener)
{
    juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::WarningIcon, questionTitle,
                                           "Do you wish to apply this to all '" + oldName + "'?",
                                           {}, {}, {}, nullptr, new ChangeAllHandler (oldName, newName, measurementId, listener));
}
