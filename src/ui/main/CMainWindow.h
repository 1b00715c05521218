#pragma once

#include "app/TimerProxy.h"
#include "graph/CGraphMgr.h"
#include "ui/main/CMainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VantorMenuBarModel;

/** A main window of the application: the framework's own title bar (22 pixels) with our icon,
    resizable from 900 x 600 to 9000 x 9000, holding one CMainComponent (made with the window,
    900 x 600) and, when given the application's command manager, its menu bar. The window's
    name is its title and the name its tabs' groups know it by.

    Becoming the active window gives it the keyboard focus unless a modal dialog is showing;
    a change of the display arrangement makes the shown graph reassess its rendering scale once,
    1 ms later. Message thread. */
class CMainWindow : public juce::DocumentWindow
{
public:
    static constexpr int titleBarHeight = 22, menuBarHeight = 20;
    static constexpr int maximumSize = 9000;

    /** commands: the application's command manager, whose key mappings the window listens to
        and whose commands the menu bar offers (none: no menu bar). */
    explicit CMainWindow (const juce::String& name, juce::ApplicationCommandManager* commands = nullptr);
    ~CMainWindow() override;

    CMainComponent& getContent() noexcept { return content; }
    /** Null for a window made without the command manager. */
    VantorMenuBarModel* getMenuBarModel() const noexcept { return menuBar.get(); }
    /** True while a rendering-scale reassessment waits for its tick. */
    bool isRenderingScaleReassessmentPending() const;

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;
    void focusGained (FocusChangeType cause) override;
    void parentSizeChanged() override;
    /** A size from outside (the window manager, another program) that breaks the limits is
        put back within them. */
    void resized() override;

private:
    void passFocusToContent();

    /** Runs the graph manager's rendering-scale reassessment once. */
    class RenderingScaleReassessorProxy : public TimerProxy<CGraphMgr>
    {
    public:
        explicit RenderingScaleReassessorProxy (CGraphMgr& graphs)
            : TimerProxy (graphs, &CGraphMgr::reassessRenderingScale, 1) {}
    };

    /** The application's key mappings. X gives Ctrl+8 as DEL (0x7F) with Ctrl held, which the
        framework passes on as it is: it reaches the mappings as Ctrl+8 here. */
    class KeyMappingsListener : public juce::KeyListener
    {
    public:
        explicit KeyMappingsListener (juce::KeyListener& mappingsToUse) : mappings (mappingsToUse) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
        bool keyStateChanged (bool isKeyDown, juce::Component* origin) override { return mappings.keyStateChanged (isKeyDown, origin); }

    private:
        juce::KeyListener& mappings;
    };

    CMainComponent content;
    std::unique_ptr<VantorMenuBarModel> menuBar;
    std::unique_ptr<RenderingScaleReassessorProxy> renderingScaleProxy;
    std::unique_ptr<KeyMappingsListener> keyMappings;

    JUCE_DECLARE_NON_COPYABLE (CMainWindow)
};
