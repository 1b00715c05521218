#pragma once

#include "commands/IWindowController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CChangeMsg;
class CMainComponent;
class CMainWindow;
class WindowModel;

/** The registry of the application's main windows. Each window shows an ordered row of tabs
    (groups of the data manager, by name) and has its own WindowModel; the controller makes,
    names, places, orders and deletes the windows, moves tabs between them (with each tab's
    remembered view and its running measurements), tells each window which tabs to show, and
    saves the layout as the configuration section "WindowController".

    Windows come and go with the groups: the application turns the data manager's "Groups"
    announcements into addTab / createWindow / removeTab ...; a window whose last tab leaves
    closes. Names compare exactly (case-sensitive); a tab belongs to the first window in list
    order whose list holds it.

    The list is guarded by a lock so the remote API's threads may read names; everything that
    makes, shows, moves or deletes windows runs on the message thread. */
class WindowController : public IWindowController,
                         private juce::ComponentListener
{
public:
    /** Told of every window the controller makes, before its tabs are given to it. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void windowCreated (CMainWindow& window) = 0;
    };

    /** Walks the windows in list order; holds the controller's lock while it lives. */
    class WindowIterator
    {
    public:
        explicit WindowIterator (WindowController& controller);
        ~WindowIterator();
        /** False once the last window was reached. */
        bool next();
        CMainWindow* getWindow() const;
        CMainComponent* getMainComponent() const;

    private:
        WindowController& owner;
        int index = -1;
    };

    static inline const juce::String sectionName { "WindowController" };
    static inline const juce::String productWindowName { "Vantor" };
    static inline const juce::String defaultWindowBase { "Window" };
    static constexpr int defaultWidth = 900, defaultHeight = 600, cascadeOffset = 50;

    /** modeWord: the application's, handed to every window model (not owned). The windows
        register their commands with the application's command manager. */
    explicit WindowController (int* modeWord);
    /** Windows still open are deleted (closeAllWindows is the orderly way). */
    ~WindowController() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }

    /** The data manager's "Groups" announcements (kind 0) as window changes: a created tab
        joins its host window (opened when missing), copies join their source's window, and
        renamed, deleted, moved, migrated and activated tabs follow. Others are ignored. */
    void applyGroupChange (const CChangeMsg& message);

    /** Shutdown: saves the section, drops "TabViewCache", deletes every window, last first. */
    void closeAllWindows();
    int getNumWindows (bool includeRemote);
    bool hasRemoteWindow();
    /** Marks the window that shows a remote server's tabs; it receives no tabs of others. */
    void setRemoteWindow (const juce::String& windowName, bool isRemote);
    /** The tab moves into a new window named after its window, with that window's user bar. */
    void openTabInNewWindow (const juce::String& tabName);
    void moveTabToNewWindow (const juce::String& tabName) override { openTabInNewWindow (tabName); }
    /** Every tab goes to the first other window that is not remote; the emptied window then
        closes. Nothing when there is no such window. */
    void closeWindow (const juce::String& windowName) override;
    /** Renames the window and the host window of each of its tabs' groups (uniqueness is the
        caller's check). */
    void renameWindow (const juce::String& oldName, const juce::String& newName) override;
    juce::String getWindowName (int index);
    juce::String getWindowNameForTab (const juce::String& tabName);
    void setActiveWindowName (const juce::String& name);
    /** The name set last; else the stored "ActiveWindow"; else the first window's. */
    juce::String getActiveWindowName() override;
    CMainWindow* getActiveWindow();
    /** The selected tab of the window named by the name set last (no fallback). Any thread. */
    juce::String getActiveTab() override;
    void bringIndexToFront (int index);
    void bringToFront (const juce::String& windowName) override;
    /** The window hosting the tab shows it. */
    void showTab (const juce::String& tabName);
    bool hasWindow (const juce::String& name) override;
    juce::StringArray getWindowNames (bool includeRemote) override;
    /** A name no window has: "" gives "Window"; a taken base loses its trailing digits and
        blanks and takes " 2", " 3" ...; "Vantor" taken continues as "Window". */
    juce::String makeUniqueWindowName (const juce::String& base);
    juce::StringArray getTabNames (const juce::String& windowName) override;
    void addTab (const juce::String& windowName, const juce::String& tabName);
    /** The tab leaves its window (with its remembered view) for the named one, which is made
        when missing, and is shown there; its running live measurements keep running. */
    void moveTab (const juce::String& tabName, const juce::String& windowName);
    void moveTabToWindow (const juce::String& tabName, const juce::String& windowName) override { moveTab (tabName, windowName); }
    void createWindow (const juce::String& windowName, const juce::String& tabName);
    /** Asks the data manager for a tab "Default Tab" (made unique) hosted by a new window of
        that name (or of a new unique name); the window opens when the tab is announced. */
    void createWindowWithNewTab (const juce::String& windowName);
    void createWindow (const juce::String& windowName) override { createWindowWithNewTab (windowName); }
    void addTabBeside (const juce::String& existingTab, const juce::String& newTab);
    void renameTab (const juce::String& oldName, const juce::String& newName);
    /** The emptied window closes; otherwise, when the tab was shown, the first tab is. */
    void removeTab (const juce::String& tabName);
    void moveTabLeft (const juce::String& tabName);
    void moveTabRight (const juce::String& tabName);
    /** For a tab just appended: moves it left until it stands at the position. */
    void moveTabTo (const juce::String& tabName, int position);
    void moveWindowUp (const juce::String& windowName) override;
    void moveWindowDown (const juce::String& windowName) override;
    /** Every top-level window re-styles and repaints. */
    void refreshWindows();
    /** Replaces the configuration's "WindowController" section. */
    void save();
    std::unique_ptr<WindowIterator> createIterator() { return std::make_unique<WindowIterator> (*this); }

    /** ActiveWindow, then windows/window (name, windowState, windowReference, windowModel). */
    std::unique_ptr<juce::XmlElement> toXml();

private:
    struct WindowRecord;

    WindowRecord* findWindow (const juce::String& name) const;
    WindowRecord* findTabWindow (const juce::String& tabName) const;
    int indexOf (const WindowRecord* record) const;
    juce::String makeWindowName (const WindowRecord* record);
    /** Makes, shows, places and registers a window and appends its record (empty tab list)
        with its window model. */
    WindowRecord& addWindow (const juce::String& name);
    void placeWindow (CMainWindow& window);
    void attachWindowModel (WindowRecord& record);
    /** Hands the window its tabs; a window without tabs closes. */
    void updateWindowTabs (WindowRecord& record);
    /** The window (with its model) leaves the screen now and is deleted 1 ms later, so that a window never
        goes while its own click or menu is still being handled. */
    void retireWindow (std::unique_ptr<WindowRecord> record);
    void deleteRetiredWindows();
    /** Deletes every window, last first, without saving anything. */
    void closeAllWindowsWithoutSaving();
    static juce::XmlElement* findWindowSettings (const juce::String& windowName);
    void componentBeingDeleted (juce::Component& component) override;

    int* const modeWord;
    juce::CriticalSection lock;
    std::vector<std::unique_ptr<WindowRecord>> windows;
    std::vector<std::unique_ptr<WindowRecord>> retiredWindows;
    std::unique_ptr<juce::Timer> retiredWindowsProxy;
    juce::String activeWindowName;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (WindowController)
};
