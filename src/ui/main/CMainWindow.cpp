/*
 * Builds the window around its content component, sends key presses to the application's key
 * mappings and hands the keyboard focus on to the content. The constructor wires up content, key
 * listener and menu bar in that order, and the destructor undoes these links before the members
 * are destroyed. A change of the parent's size puts a timer proxy on the shown graph manager; the
 * pending query only looks at that proxy.
 */
#include "ui/main/CMainWindow.h"

#include "graph/GraphViewController.h"
#include "ui/main/SplashImage.h"
#include "ui/main/VantorMenuBarModel.h"

CMainWindow::CMainWindow (const juce::String& name, juce::ApplicationCommandManager* commands)
    : juce::DocumentWindow (name, juce::Colour (0xffc8c8c8), juce::DocumentWindow::allButtons, true),
      content (*this)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (titleBarHeight);
    setResizable (true, true);
    setIcon (vantor::makeWindowIcon());

    content.initialise();
    content.setBounds (0, 0, CMainComponent::initialWidth, CMainComponent::initialHeight);
    // The content is a member of the window, so it is passed as non-owned: the framework must not
    // delete it.
    setContentNonOwned (&content, false);
    setResizeLimits (CMainComponent::initialWidth, CMainComponent::initialHeight, maximumSize, maximumSize);

    if (commands != nullptr)
    {
        keyMappings = std::make_unique<KeyMappingsListener> (*commands->getKeyMappings());
        addKeyListener (keyMappings.get());
        menuBar = std::make_unique<VantorMenuBarModel> (*commands);
        setMenuBar (menuBar.get(), menuBarHeight);
    }
}

CMainWindow::~CMainWindow()
{
    // The menu bar component refers to the model, so it goes before the model is deleted.
    setMenuBar (nullptr);
    menuBar.reset();
    if (keyMappings != nullptr)
        removeKeyListener (keyMappings.get());
    clearContentComponent();
    // The proxy refers to the graph manager reached through the content, so it goes while the
    // content still exists.
    renderingScaleProxy.reset();
}

bool CMainWindow::KeyMappingsListener::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    constexpr int deleteCharacter = 0x7f;
    // DEL without Ctrl is passed on unchanged.
    if (key.getKeyCode() == deleteCharacter && key.getModifiers().isCtrlDown())
        return mappings.keyPressed (juce::KeyPress ('8', key.getModifiers(), '8'), origin);
    return mappings.keyPressed (key, origin);
}

bool CMainWindow::isRenderingScaleReassessmentPending() const
{
    return renderingScaleProxy != nullptr && renderingScaleProxy->isTimerRunning();
}

void CMainWindow::closeButtonPressed()
{
    content.closeWindow();
}

void CMainWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    if (isActiveWindow())
        passFocusToContent();
}

void CMainWindow::focusGained (FocusChangeType)
{
    // The display's focus can come after the window became active.
    passFocusToContent();
}

void CMainWindow::passFocusToContent()
{
    // A dialog that is open keeps the keys; a window going away takes none.
    if (isShowing() && juce::ModalComponentManager::getInstance()->getModalComponent (0) == nullptr)
        content.grabKeyboardFocus();
}

void CMainWindow::resized()
{
    juce::DocumentWindow::resized();
    // A correction that changes the size calls this method again; that pass finds the bounds
    // within the limits and ends.
    if (auto* limits = getConstrainer())
        limits->checkComponentBounds (this);
}

void CMainWindow::parentSizeChanged()
{
    juce::DocumentWindow::parentSizeChanged();
    // Assigning drops the previous proxy, so at most one is held. Without a graph controller
    // nothing is scheduled.
    if (auto* controller = content.getGraphViewController())
        renderingScaleProxy = std::make_unique<RenderingScaleReassessorProxy> (controller->getGraphMgr());
}
