/*
 * Keeps the main windows and the tabs each of them holds, and turns group changes into window
 * changes. applyGroupChange maps a message to a tab method, which edits a record's tab list;
 * updateWindowTabs then passes the list to the window or, when it is empty, retires the window.
 * Names are the keys, and the first match in list order wins. Methods call each other with the
 * lock held, so it has to be re-entrant. A retired record leaves the list at once but is deleted
 * later, which is why a record is looked up again after a tab was removed.
 */
#include "ui/main/WindowController.h"

#include "app/CChangeMsg.h"
#include "app/ConfigStore.h"
#include "app/TimerProxy.h"
#include "app/XmlChildWriter.h"
#include "data/CDataMgr.h"
#include "commands/CommandManager.h"
#include "ui/main/CMainWindow.h"
#include "ui/main/TabViewCache.h"
#include "ui/widgets/WindowModel.h"

#include <algorithm>

// One window with its tab names in display order. Records are held by pointer, so a record's
// address survives growth and reordering of the list. The name is not stored here: the window's
// own name is the key, and renaming the window renames the record.
struct WindowController::WindowRecord
{
    // Members are destroyed in reverse order, which would delete the model before the window. The
    // closing paths therefore reset the window first.
    std::unique_ptr<CMainWindow> window;
    juce::StringArray tabs;
    std::unique_ptr<WindowModel> model;
    // A remote window can be left out of the name list and the count, and closeWindow does not
    // choose it to receive another window's tabs.
    bool remote = false;

    juce::String getName() const { return window->getName(); }
    CMainComponent& getContent() const { return window->getContent(); }
};

namespace
{
// toXml writes these tags and placeWindow, findWindowSettings and getActiveWindowName read them
// back, so changing one makes settings already stored under it unreadable.
const juce::String windowsTag { "windows" }, windowTag { "window" }, nameTag { "name" }, stateTag { "windowState" },
    referenceTag { "windowReference" }, activeWindowTag { "ActiveWindow" }, fullScreenPrefix { "fs " };

// Gives "x y width height", the form that Rectangle::fromString reads back in placeWindow.
juce::String toText (juce::Rectangle<int> area)
{
    return juce::String (area.getX()) + " " + juce::String (area.getY()) + " " + juce::String (area.getWidth()) + " "
           + juce::String (area.getHeight());
}

/** "fs " when full screen, then the bounds the window has when it is not. The framework adds
    a frame size on Linux when a window manager reports one: that is left out. */
juce::String windowStateText (CMainWindow& window)
{
    auto tokens = juce::StringArray::fromTokens (window.getWindowStateAsString(), " ", {});
    const bool fullScreen = tokens[0] == "fs";
    if (fullScreen)
        tokens.remove (0);
    // The "fs" token has to be gone by now, or the cut after four tokens would lose the height.
    // "fs 10 20 800 600 frame 1 1 1 1" keeps 10, 20, 800 and 600 and comes back as "fs 10 20 800
    // 600".
    tokens.removeRange (4, tokens.size());
    return (fullScreen ? fullScreenPrefix : juce::String()) + tokens.joinIntoString (" ");
}

/** Which of a group's live measurements run; when it goes out of scope, those that stopped
    meanwhile are started again. */
class RunningMeasurementList
{
public:
    // Notes ids rather than pointers, because the list outlives a tab move and the measurements
    // are looked up afresh at the end. An unknown group gives an empty list, and the destructor
    // then starts nothing.
    explicit RunningMeasurementList (const juce::String& groupName)
    {
        if (auto* group = CDataMgr::getInstance()->findGroup (groupName))
            for (const auto& id : group->getMeasurementIds())
                if (auto* measurement = group->findMeasurementById (id);
                    measurement != nullptr && CMeasurement::isLiveKind (measurement->getKind()) && measurement->isRunning())
                    ids.add (id);
    }

    ~RunningMeasurementList()
    {
        auto& manager = *CDataMgr::getInstance();
        // The group is searched by measurement id, so its name at this point does not matter. A
        // measurement that no longer exists is skipped, and one that still runs is not started
        // twice.
        for (const auto& id : ids)
            if (auto* group = manager.findGroupOfMeasurement (id))
                if (auto* measurement = group->findMeasurementById (id); measurement != nullptr && ! measurement->isRunning())
                    manager.startMeasurement (id);
    }

private:
    juce::StringArray ids;
};
}

//==============================================================================
WindowController::WindowIterator::WindowIterator (WindowController& controller) : owner (controller)
{
    // The lock is held for the iterator's whole life, so other threads cannot change the list
    // between two steps. Keep the iterator short-lived: they wait until it is destroyed.
    owner.lock.enter();
}

WindowController::WindowIterator::~WindowIterator()
{
    owner.lock.exit();
}

bool WindowController::WindowIterator::next()
{
    // The size is cast before the subtraction, so an empty list gives -1 and not a huge unsigned
    // number. With three windows, next refuses once the index is 2.
    if (index >= (int) owner.windows.size() - 1)
        return false;
    ++index;
    return true;
}

CMainWindow* WindowController::WindowIterator::getWindow() const
{
    // The range is checked on each call because the lock does not stop the iterating thread itself
    // from closing windows; an index outside the list gives null.
    return juce::isPositiveAndBelow (index, (int) owner.windows.size()) ? owner.windows[(size_t) index]->window.get() : nullptr;
}

CMainComponent* WindowController::WindowIterator::getMainComponent() const
{
    auto* window = getWindow();
    return window != nullptr ? &window->getContent() : nullptr;
}

//==============================================================================
WindowController::WindowController (int* appModeWord) : modeWord (appModeWord)
{
}

WindowController::~WindowController()
{
    closeAllWindowsWithoutSaving();
}

void WindowController::closeAllWindowsWithoutSaving()
{
    const juce::ScopedLock sl (lock);
    // Each record leaves the list before its window is deleted, so a lookup made during the
    // deletion cannot find a half-destroyed window. The listener is removed first, otherwise
    // componentBeingDeleted would be called for a window that is deleted here on purpose.
    while (! windows.empty())
    {
        auto record = std::move (windows.back());
        windows.pop_back();
        record->window->removeComponentListener (this);
        record->window->setVisible (false);
        record->window.reset();
    }
    // The deferred deletion is dropped and done here directly, so that no retired window outlives
    // the controller when the destructor calls this.
    retiredWindowsProxy.reset();
    deleteRetiredWindows();
}

void WindowController::applyGroupChange (const CChangeMsg& message)
{
    const auto source = message.getValue ("ChangeSource");
    // Only measurement messages that carry a group change and name a source group go further;
    // others are ignored.
    if (message.getKind() != CChangeMsg::kindMeasurement || ! message.hasKey ("Groups") || source.isEmpty())
        return;

    const auto change = message.getValue ("Groups"), destination = message.getValue ("ChangeDestination");
    // The source is a group, thus a tab name, in all branches. The destination is a window name
    // for a created or migrated group, and another tab name for a copied or renamed one.
    if (change == "GroupCreated")
    {
        if (hasWindow (destination))
            addTab (destination, source);
        else
            createWindow (destination, source);
    }
    else if (change == "GroupCopied")
    {
        addTabBeside (source, destination);
    }
    else if (change == "GroupRenamed")
    {
        renameTab (source, destination);
    }
    else if (change == "GroupDeleted")
    {
        removeTab (source);
    }
    else if (change == "GroupMoved")
    {
        // Only the texts "-1" and "1" move the tab, by one place; another direction leaves the
        // order alone.
        if (const auto direction = message.getValue ("MoveDirection"); direction == "-1")
            moveTabLeft (source);
        else if (direction == "1")
            moveTabRight (source);
    }
    else if (change == "GroupMigrated")
    {
        moveTab (source, destination);
        // moveTab appends the tab, and moveTabTo then walks it back to its place, so the two
        // cannot be swapped. A missing index reads as 0, which puts the tab first.
        moveTabTo (source, message.getValue ("GroupInsertionIndex").getIntValue());
        bringToFront (destination);
        CDataMgr::getInstance()->activateGroup (source);
    }
    else if (change == "GroupActivated")
    {
        showTab (source);
    }
}

void WindowController::closeAllWindows()
{
    const juce::ScopedLock sl (lock);
    // Saving comes first, since toXml reads the live windows: after closing them the stored
    // section would list none.
    save();
    ConfigStore::getInstance()->removePath ({ "TabViewCache" });
    // Only the controller's own windows: dialogs and tool windows are closed by their owners.
    closeAllWindowsWithoutSaving();
}

int WindowController::getNumWindows (bool includeRemote)
{
    return getWindowNames (includeRemote).size();
}

bool WindowController::hasRemoteWindow()
{
    const juce::ScopedLock sl (lock);
    return std::any_of (windows.begin(), windows.end(), [] (const auto& record) { return record->remote; });
}

void WindowController::setRemoteWindow (const juce::String& windowName, bool isRemote)
{
    const juce::ScopedLock sl (lock);
    if (auto* record = findWindow (windowName))
        record->remote = isRemote;
}

void WindowController::openTabInNewWindow (const juce::String& tabName)
{
    const juce::ScopedLock sl (lock);
    auto* source = findTabWindow (tabName);
    if (source == nullptr)
        return;
    juce::Array<juce::CommandID> commandIds;
    juce::StringArray texts;
    // Read before the move, because moving the only tab out retires the source window.
    source->getContent().getUserBarCommands (commandIds, texts);
    const auto name = makeWindowName (source);
    auto& target = addWindow (name);
    // Remembered to recognise the window afterwards. moveTab closes a window made for a tab
    // without a group, and then the bar commands must not go to a different window.
    auto* targetWindow = target.window.get();
    moveTab (tabName, name);
    // The move appended the tab: the record is still there.
    if (auto* record = findWindow (name); record != nullptr && record->window.get() == targetWindow)
        record->getContent().setUserBarCommands (commandIds, texts);
}

void WindowController::closeWindow (const juce::String& windowName)
{
    const juce::ScopedLock sl (lock);
    auto* closing = findWindow (windowName);
    if (closing == nullptr)
        return;
    // The receiver is the first other window that is not remote. Without one nothing is moved and
    // the window stays open, so the last local window cannot be closed this way.
    const auto found = std::find_if (windows.begin(), windows.end(), [&] (const auto& record)
                                     { return record.get() != closing && ! record->remote; });
    if (found == windows.end())
        return;
    const auto receiver = (*found)->getName();
    // Walks a copy, as each moveTab removes a name from the window's own list. No explicit close
    // is needed: when the last tab leaves, updateWindowTabs retires the window.
    for (const auto& tab : juce::StringArray (closing->tabs))
        moveTab (tab, receiver);
}

void WindowController::renameWindow (const juce::String& oldName, const juce::String& newName)
{
    const juce::ScopedLock sl (lock);
    auto* record = findWindow (oldName);
    if (record == nullptr)
        return;
    record->window->setName (newName);
    auto& manager = *CDataMgr::getInstance();
    // Each group carries its window's name too, so it has to follow the rename, as does the active
    // name below; otherwise both would refer to a window that lookups no longer find.
    for (const auto& tab : record->tabs)
        if (auto* group = manager.findGroup (tab))
            group->setWindowName (newName);
    if (activeWindowName == oldName)
        activeWindowName = newName;
}

juce::String WindowController::getWindowName (int index)
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (index, (int) windows.size()) ? windows[(size_t) index]->getName() : juce::String();
}

juce::String WindowController::getWindowNameForTab (const juce::String& tabName)
{
    const juce::ScopedLock sl (lock);
    auto* record = findTabWindow (tabName);
    return record != nullptr ? record->getName() : juce::String();
}

void WindowController::setActiveWindowName (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    activeWindowName = name;
}

juce::String WindowController::getActiveWindowName()
{
    const juce::ScopedLock sl (lock);
    // Falls back in order from the remembered name to the stored one and then to the first window,
    // and keeps what it finds. With nothing stored and no window the result is empty, and the next
    // call tries again.
    if (activeWindowName.isEmpty())
        ConfigStore::getInstance()->getValue ({ sectionName }, activeWindowTag, activeWindowName, {});
    if (activeWindowName.isEmpty() && ! windows.empty())
        activeWindowName = windows.front()->getName();
    return activeWindowName;
}

CMainWindow* WindowController::getActiveWindow()
{
    const juce::ScopedLock sl (lock);
    auto* record = findWindow (getActiveWindowName());
    return record != nullptr ? record->window.get() : nullptr;
}

juce::String WindowController::getActiveTab()
{
    const juce::ScopedLock sl (lock);
    // Takes the remembered name as it is, without the fallbacks of getActiveWindowName, so the
    // result is empty while no name is remembered.
    auto* record = findWindow (activeWindowName);
    return record != nullptr ? record->getContent().getSelectedTabName() : juce::String();
}

void WindowController::bringIndexToFront (int index)
{
    const juce::ScopedLock sl (lock);
    if (juce::isPositiveAndBelow (index, (int) windows.size()))
        windows[(size_t) index]->window->toFront (true);
}

void WindowController::bringToFront (const juce::String& windowName)
{
    const juce::ScopedLock sl (lock);
    if (auto* record = findWindow (windowName))
        record->window->toFront (true);
}

void WindowController::showTab (const juce::String& tabName)
{
    const juce::ScopedLock sl (lock);
    if (auto* record = findTabWindow (tabName))
        record->getContent().activateTab (tabName);
}

bool WindowController::hasWindow (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    return findWindow (name) != nullptr;
}

juce::StringArray WindowController::getWindowNames (bool includeRemote)
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& record : windows)
        if (includeRemote || ! record->remote)
            names.add (record->getName());
    return names;
}

// Returns the base itself when it is free. Otherwise trailing digits are cut and numbering starts
// at 2: with "Main" and "Main 2" open, "Main 2" is cut to "Main", which is taken, then "Main 2" is
// tried and "Main 3" returned. If "Main" were free, it would be returned without a number.
juce::String WindowController::makeUniqueWindowName (const juce::String& base)
{
    const juce::ScopedLock sl (lock);
    auto stem = base.isEmpty() ? defaultWindowBase : base;
    if (findWindow (stem) == nullptr)
        return stem;

    while (stem.isNotEmpty() && juce::CharacterFunctions::isDigit (stem.getLastCharacter()))
        stem = stem.dropLastCharacters (1);
    stem = stem.trimEnd();
    // A name made only of digits would leave nothing to number.
    if (stem.isEmpty())
        stem = defaultWindowBase;

    auto candidate = stem;
    for (int n = 1; findWindow (candidate) != nullptr;)
    {
        // Only the unnumbered product name is used as such; its numbered successors are built on
        // the default base. The switch is made on the first round, before a number is attached.
        if (n == 1 && stem == productWindowName)
            stem = defaultWindowBase;
        candidate = stem + " " + juce::String (++n);
    }
    return candidate;
}

juce::StringArray WindowController::getTabNames (const juce::String& windowName)
{
    const juce::ScopedLock sl (lock);
    auto* record = findWindow (windowName);
    return record != nullptr ? record->tabs : juce::StringArray();
}

void WindowController::addTab (const juce::String& windowName, const juce::String& tabName)
{
    const juce::ScopedLock sl (lock);
    if (auto* record = findWindow (windowName))
    {
        record->tabs.add (tabName);
        updateWindowTabs (*record);
    }
}

void WindowController::moveTab (const juce::String& tabName, const juce::String& windowName)
{
    const juce::ScopedLock sl (lock);
    auto* source = findTabWindow (tabName);
    auto* target = findWindow (windowName);
    // Adding a window can make the list reallocate, but source stays valid because it points to
    // the record and not into the list.
    if (target == nullptr)
        target = &addWindow (windowName);
    if (source == target)
        return;

    // The cached tab view is handed over before removeTab runs, while the source window still has
    // the tab, so that the tab can look the same in its new window.
    if (source != nullptr)
        if (auto record = source->getContent().getTabViewCache().takeRecord (tabName))
            target->getContent().getTabViewCache().adoptRecord (std::move (record));

    auto* group = CDataMgr::getInstance()->findGroup (tabName);
    if (group == nullptr)
    {
        // A window made for a tab that does not exist closes again.
        if (target->tabs.isEmpty())
            updateWindowTabs (*target);
        return;
    }
    group->setWindowName (windowName);
    // Has to be made before the tab is removed. Its destructor runs when this method returns,
    // after the tab was added and activated in the target, and starts again the live measurements
    // that the move stopped.
    const RunningMeasurementList running (tabName);
    auto* targetWindow = target->window.get();
    removeTab (tabName);
    // Removing may have closed the source window, never the target.
    target = findWindow (windowName);
    if (target == nullptr || target->window.get() != targetWindow)
        return;
    target->tabs.add (tabName);
    updateWindowTabs (*target);
    target->getContent().activateTab (tabName);
}

void WindowController::createWindow (const juce::String& windowName, const juce::String& tabName)
{
    const juce::ScopedLock sl (lock);
    auto& record = addWindow (windowName);
    record.tabs.add (tabName);
    updateWindowTabs (record);
}

// Creates only the group, with the window name attached. The window itself is made when a
// "GroupCreated" message for it reaches applyGroupChange. An empty or taken name is replaced by a
// unique one.
void WindowController::createWindowWithNewTab (const juce::String& windowName)
{
    auto name = windowName;
    if (name.isEmpty() || hasWindow (name))
        name = makeWindowName (nullptr);
    auto& manager = *CDataMgr::getInstance();
    manager.createGroup (name, manager.makeCopyName (CDataMgr::defaultGroupName), {});
}

void WindowController::addTabBeside (const juce::String& existingTab, const juce::String& newTab)
{
    const juce::ScopedLock sl (lock);
    if (auto* record = findTabWindow (existingTab))
    {
        // The new tab goes to the end of the window that has the existing one, not directly after
        // it.
        record->tabs.add (newTab);
        updateWindowTabs (*record);
    }
}

void WindowController::renameTab (const juce::String& oldName, const juce::String& newName)
{
    const juce::ScopedLock sl (lock);
    if (auto* record = findTabWindow (oldName))
    {
        record->tabs.set (record->tabs.indexOf (oldName), newName);
        updateWindowTabs (*record);
    }
}

void WindowController::removeTab (const juce::String& tabName)
{
    const juce::ScopedLock sl (lock);
    auto* record = findTabWindow (tabName);
    if (record == nullptr)
        return;
    auto* window = record->window.get();
    // Read before the update, which may already change the window's current tab.
    const auto selected = record->getContent().getCurrentTabName();
    record->tabs.removeString (tabName);
    updateWindowTabs (*record);

    // The window pointer is still valid even if the last tab went, since retiring postpones the
    // deletion. The lookup then finds no record for it, and nothing is activated. Otherwise, if
    // the removed tab was the current one, the first remaining tab takes over.
    record = findWindow (window->getName());
    if (record != nullptr && record->window.get() == window && selected == tabName && ! record->tabs.isEmpty())
        record->getContent().activateTab (record->tabs[0]);
}

void WindowController::moveTabLeft (const juce::String& tabName)
{
    const juce::ScopedLock sl (lock);
    if (auto* record = findTabWindow (tabName))
        if (const auto index = record->tabs.indexOf (tabName); index >= 1)
        {
            record->tabs.move (index, index - 1);
            updateWindowTabs (*record);
        }
}

void WindowController::moveTabRight (const juce::String& tabName)
{
    const juce::ScopedLock sl (lock);
    if (auto* record = findTabWindow (tabName))
        if (const auto index = record->tabs.indexOf (tabName); index >= 0 && index < record->tabs.size() - 1)
        {
            record->tabs.move (index, index + 1);
            updateWindowTabs (*record);
        }
}

// Moves the tab left by as many places as lie between the last position and the wanted one, so it
// expects the tab at the end, where moveTab puts it. A position at or past the end changes
// nothing, and a negative one counts as 0.
void WindowController::moveTabTo (const juce::String& tabName, int position)
{
    const juce::ScopedLock sl (lock);
    auto* record = findTabWindow (tabName);
    if (record == nullptr)
        return;
    const auto last = record->tabs.size() - 1;
    if (position >= last)
        return;
    // With tabs A, B, C, D and position 1, i starts at 2 and the body runs twice: D goes from 3 to
    // 2 to 1, giving A, D, B, C.
    for (int i = last - juce::jmax (0, position); --i >= 0;)
    {
        const auto index = record->tabs.indexOf (tabName);
        if (index < 1)
            break;
        record->tabs.move (index, index - 1);
    }
    updateWindowTabs (*record);
}

void WindowController::moveWindowUp (const juce::String& windowName)
{
    const juce::ScopedLock sl (lock);
    // With three windows i takes 2 and 1, so the first window, which cannot go higher, is never
    // matched. Only the owning pointers are swapped; the records stay where they are. The new
    // order is also the one that is saved and indexed.
    for (auto i = (int) windows.size(); --i >= 1;)
        if (windows[(size_t) i]->getName() == windowName)
            return std::swap (windows[(size_t) i], windows[(size_t) i - 1]);
}

void WindowController::moveWindowDown (const juce::String& windowName)
{
    const juce::ScopedLock sl (lock);
    // Starts at the last but one, so a match always has a neighbour below it and the last window
    // stays put.
    for (auto i = (int) windows.size() - 1; --i >= 0;)
        if (windows[(size_t) i]->getName() == windowName)
            return std::swap (windows[(size_t) i], windows[(size_t) i + 1]);
}

// Reaches all components on the desktop, thus also dialogs and tool windows that the controller
// does not own. Counting down keeps the remaining indices valid if one leaves the desktop during
// its update.
void WindowController::refreshWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i))
            window->sendLookAndFeelChange();
}

void WindowController::save()
{
    ConfigStore::getInstance()->replaceSection (toXml());
}

std::unique_ptr<juce::XmlElement> WindowController::toXml()
{
    const juce::ScopedLock sl (lock);
    auto section = std::make_unique<juce::XmlElement> (sectionName);
    section->addChildElement (createXmlTextElement (activeWindowTag, activeWindowName).release());
    auto* list = section->createNewChildElement (windowsTag);
    for (const auto& record : windows)
    {
        auto* element = list->createNewChildElement (windowTag);
        element->addChildElement (createXmlTextElement (nameTag, record->getName()).release());
        element->addChildElement (createXmlTextElement (stateTag, windowStateText (*record->window)).release());
        // The monitor area is stored beside the bounds so that placeWindow can tell whether the
        // displays have changed since.
        element->addChildElement (createXmlTextElement (referenceTag, toText (record->window->getParentMonitorArea())).release());
        std::unique_ptr<juce::XmlElement> model;
        // A model that fails to write itself is left out, and the window's other settings are
        // still saved.
        if (record->model != nullptr && record->model->toXml (model) == IDataModel::ok && model != nullptr)
            element->addChildElement (model.release());
    }
    return section;
}

//==============================================================================
WindowController::WindowRecord* WindowController::findWindow (const juce::String& name) const
{
    for (const auto& record : windows)
        if (record->getName() == name)
            return record.get();
    return nullptr;
}

WindowController::WindowRecord* WindowController::findTabWindow (const juce::String& tabName) const
{
    for (const auto& record : windows)
        if (record->tabs.contains (tabName))
            return record.get();
    return nullptr;
}

juce::String WindowController::makeWindowName (const WindowRecord* record)
{
    return makeUniqueWindowName (record != nullptr ? record->getName() : productWindowName);
}

// Makes, places and shows a window and returns its record, still without tabs. The caller has to
// add one and call updateWindowTabs, which also closes the window again if it stays empty.
WindowController::WindowRecord& WindowController::addWindow (const juce::String& name)
{
    auto& commands = getCommandManager().getApplicationCommandManager();
    auto window = std::make_unique<CMainWindow> (name, &commands);
    window->setVisible (true);
    // Done before the record joins the list, so the cascade in placeWindow counts only the other
    // windows and an empty list means this is the first.
    placeWindow (*window);
    // Follows the command target chain from the content on, so that commands of targets further
    // along are registered as well.
    for (juce::ApplicationCommandTarget* target = &window->getContent(); target != nullptr; target = target->getNextCommandTarget())
        commands.registerAllCommandsForTarget (target);
    window->addComponentListener (this);
    if (listener != nullptr)
        listener->windowCreated (*window);

    const juce::ScopedLock sl (lock);
    auto& record = *windows.emplace_back (std::make_unique<WindowRecord>());
    record.window = std::move (window);
    attachWindowModel (record);
    // A new window is where the user works next. Until a window was active (or one is stored),
    // the first one counts as the active one.
    record.window->toFront (true);
    if (activeWindowName.isEmpty())
        activeWindowName = name;
    return record;
}

// Chooses bounds in three steps: a default place, the stored state if this name has one, then a
// correction when the display's area differs from the reference. A first window is centred on its
// monitor, later ones are cascaded.
void WindowController::placeWindow (CMainWindow& window)
{
    auto reference = window.getParentMonitorArea();
    juce::String state;
    {
        const juce::ScopedLock sl (lock);
        if (windows.empty())
        {
            state = toText ({ reference.getX() + (reference.getWidth() - defaultWidth) / 2,
                              reference.getY() + (reference.getHeight() - defaultHeight) / 2, defaultWidth, defaultHeight });
        }
        else
        {
            int x = 0, y = 0;
            for (const auto& record : windows)
            {
                const auto position = record->window->getScreenPosition();
                // The largest x and the largest y are taken separately: windows at (100, 300) and
                // (400, 50) put the new one at (400, 300) plus the offset. Both start at 0, so
                // negative positions do not count.
                x = juce::jmax (x, position.x);
                y = juce::jmax (y, position.y);
            }
            state = toText ({ x + cascadeOffset, y + cascadeOffset, window.getWidth(), window.getHeight() });
        }
    }

    if (auto* settings = findWindowSettings (window.getName()))
    {
        if (const auto stored = readXmlChildText (settings, stateTag); stored.isNotEmpty())
            state = stored;
        if (const auto stored = readXmlChildText (settings, referenceTag); stored.isNotEmpty())
            reference = juce::Rectangle<int>::fromString (stored);
    }

    // The prefix has to be removed before parsing, as the rectangle is read from the first four
    // tokens.
    const bool fullScreen = state.startsWith (fullScreenPrefix);
    state = state.replace (fullScreenPrefix, {});
    auto bounds = juce::Rectangle<int>::fromString (state);
    bounds.setHeight (juce::jmax (bounds.getHeight(), defaultHeight));

    // A display arrangement that changed since the window was saved: centred on the display it
    // now falls on when it fits, else clamped to it.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (bounds.getPosition());
    if (display != nullptr && display->userArea != reference)
    {
        const auto area = display->userArea;
        // Only the dimension that is too large is changed: bounds of 2500 by 900 on an area of
        // 1920 by 1040 get the area's left edge and width, and keep their y and height.
        if (bounds.getWidth() > area.getWidth() || bounds.getHeight() > area.getHeight())
        {
            if (bounds.getWidth() > area.getWidth())
            {
                bounds.setX (area.getX());
                bounds.setWidth (area.getWidth());
            }
            if (bounds.getHeight() > area.getHeight())
            {
                bounds.setY (area.getY());
                bounds.setHeight (area.getHeight());
            }
        }
        else
        {
            bounds.setCentre (area.getCentre());
        }
    }

    // The normal bounds are set before full screen is switched on, so leaving full screen returns
    // the window to them.
    if (auto* peer = window.isOnDesktop() ? window.getPeer() : nullptr)
        peer->setNonFullScreenBounds (bounds);
    window.setBounds (bounds);
    window.setFullScreen (fullScreen);
}

void WindowController::attachWindowModel (WindowRecord& record)
{
    auto model = std::make_unique<WindowModel> (modeWord);
    if (auto* settings = findWindowSettings (record.getName()))
        if (auto* section = settings->getChildByName (model->getTypeName()))
            model->fromXml (section);
    // The stored values are read in before the content gets the model. The content receives a
    // plain pointer; the record owns the model and has to keep it as long as the window.
    record.getContent().setModel (model.get());
    record.model = std::move (model);
}

// Null when nothing is stored for that name. Entries without a name are skipped, so an empty
// window name matches nothing.
juce::XmlElement* WindowController::findWindowSettings (const juce::String& windowName)
{
    auto* section = ConfigStore::getInstance()->findElement (sectionName);
    auto* list = section != nullptr ? section->getChildByName (windowsTag) : nullptr;
    if (list == nullptr)
        return nullptr;
    for (auto* element : list->getChildWithTagNameIterator (windowTag))
        if (const auto name = readXmlChildText (element, nameTag); name.isNotEmpty() && name == windowName)
            return element;
    return nullptr;
}

// To be called after each change of a record's tab list. If the list is empty, the record is moved
// out of the window list and retired, so the caller must not go on using it as a listed window.
void WindowController::updateWindowTabs (WindowRecord& record)
{
    if (record.tabs.isEmpty())
    {
        const auto found = std::find_if (windows.begin(), windows.end(), [&] (const auto& r) { return r.get() == &record; });
        auto owned = std::move (*found);
        windows.erase (found);
        retireWindow (std::move (owned));
        return;
    }

    juce::StringPairArray tabs;
    auto& manager = *CDataMgr::getInstance();
    for (const auto& name : record.tabs)
        if (auto* group = manager.findGroup (name))
            tabs.set (group->getUuidString(), name);
    record.getContent().setTabs (tabs);
}

void WindowController::retireWindow (std::unique_ptr<WindowRecord> record)
{
    auto& window = *record->window;
    // A window of this name may be made before this one is deleted (a remote server's window
    // when its connection is made again): it finds what this one's tabs looked like.
    record->getContent().writeTabViews();
    window.removeComponentListener (this);
    window.setVisible (false);
    window.removeFromDesktop();
    // Kept alive until the timer proxy calls deleteRetiredWindows, because callers such as
    // removeTab still use the window after it was retired. Retiring another window replaces the
    // proxy, and one call then deletes all that wait.
    retiredWindows.push_back (std::move (record));
    retiredWindowsProxy = std::make_unique<TimerProxy<WindowController>> (*this, &WindowController::deleteRetiredWindows);
}

void WindowController::deleteRetiredWindows()
{
    const juce::ScopedLock sl (lock);
    // Each window before its model, which its views read to the end.
    for (auto& record : retiredWindows)
        record->window.reset();
    retiredWindows.clear();
}

// Handles a window that something other than the controller deletes. The closing paths here remove
// the listener first and do not come this way.
void WindowController::componentBeingDeleted (juce::Component& component)
{
    const juce::ScopedLock sl (lock);
    const auto found = std::find_if (windows.begin(), windows.end(), [&] (const auto& record)
                                     { return record->window.get() == &component; });
    if (found != windows.end())
    {
        // Deleted from outside: the record lets go of the window without deleting it again.
        (void) (*found)->window.release();
        windows.erase (found);
    }
}
