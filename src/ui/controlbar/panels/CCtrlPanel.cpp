/*
 * Builds one column of controls and connects it with the data manager. setGroups fills the tab
 * list and selectGroup hands the chosen id to strip, list and rows; a user's choice in the list
 * merely activates the group, and the selection comes back through selectGroup. Button clicks are
 * told apart by component name. Measurement messages refresh the strip at once, appearance
 * messages later through the async updater. The panel's lock guards the selected id and is
 * re-entrant, so these methods may call each other while holding it.
 */
#include "ui/controlbar/panels/CCtrlPanel.h"

#include "data/CDataMgr.h"
#include "data/CMeasurementLive.h"
#include "commands/CCommandDelayTrack.h"
#include "commands/CommandManager.h"
#include "ui/controlbar/panels/CGroupCtrl.h"
#include "ui/controlbar/panels/IFatChannel.h"
#include "ui/controlbar/panels/PanelArt.h"
#include "ui/controlbar/panels/TabListNames.h"
#include "ui/widgets/ComponentLookup.h"
#include "ui/widgets/MagicButton.h"

namespace
{
// These names are keys as well: findButton and buttonClicked compare against them, and the two
// track names are also the texts shown on their buttons.
const juce::String startName { "BtnStart" }, stopName { "BtnStop" }, configName { "BtnConfig" },
    optionsName { "BtnOptions" }, allTrackName { "All Track" }, noTrackName { "No Track" }, buttonRowName { "MeasCtrls" };
}

CCtrlPanel::CCtrlPanel (const juce::String& componentName, IFatChannel* strip, CGroupCtrl* rows, int panelMode)
    : ConfigurableComponent (componentName), name (componentName), fatChannel (strip), groupControl (rows),
      mode (panelMode)
{
    readColours();
    ChangeMessageHub::getInstance()->addListener (this);
    buildChildren();
    // Runs after buildChildren, because the buttons are looked up by name and the marks are
    // centred on their widths.
    updateButtonImages();
}

CCtrlPanel::~CCtrlPanel()
{
    // A refresh still queued must not reach a panel that is gone.
    cancelPendingUpdate();
    ChangeMessageHub::getInstance()->removeListener (this);
    // The strip and the group control belong to the control bar.
    if (fatChannel != nullptr)
        removeChildComponent (fatChannel);
    if (groupControl != nullptr)
        removeChildComponent (groupControl);
    fatChannel = nullptr;
    groupControl = nullptr;
    removeAllChildren();
}

//==============================================================================
juce::ImageButton* CCtrlPanel::addImageButton (juce::Component& parent, const juce::String& buttonName,
                                               juce::Rectangle<int> bounds, int connectedEdges)
{
    auto* button = new juce::ImageButton (buttonName);
    // The array owns the button from here on; the parent component only refers to it.
    ownedChildren.add (button);
    button->setBounds (bounds);
    button->setConnectedEdges (connectedEdges);
    button->addListener (this);
    parent.addAndMakeVisible (button);
    return button;
}

void CCtrlPanel::buildChildren()
{
    // The height of 100 is a start value. The controls are placed from the top, and resized fits
    // the group control to each later height.
    setSize (width, 100);
    optionsButton = new MagicButton (optionsName);
    ownedChildren.add (optionsButton);
    optionsButton->setButtonText (mode == 0 ? "Spectrum" : "Transfer Function");
    optionsButton->setBounds (7, 10, width - 16, 19);
    optionsButton->addListener (this);
    addAndMakeVisible (optionsButton);

    int stripHeight = 0;
    if (fatChannel != nullptr)
    {
        fatChannel->setTopLeftPosition (5, 40);
        addAndMakeVisible (fatChannel);
        stripHeight = fatChannel->getHeight();
    }
    // A strip 200 high starts at 40 and ends at 240, so the tab row lies at 255, 15 pixels below
    // it. Without a strip the row moves up to 55.
    const int y = stripHeight + 55;

    auto* label = new juce::Label ("Lbl", "Tab:");
    ownedChildren.add (label);
    label->setFont (juce::Font (14.0f));
    label->setBounds (7, y, 50, 20);
    addAndMakeVisible (label);

    tabCombo = new ComboBoxWithItemValue<juce::Uuid> ("CboGroup");
    ownedChildren.add (tabCombo);
    tabCombo->setBounds (width - 132, y, 100, 20);
    tabCombo->addListener (this);
    addAndMakeVisible (tabCombo);

    addImageButton (*this, configName, { width - 29, y, 20, 20 }, 0);

    buttonRow = new juce::Component (buttonRowName);
    ownedChildren.add (buttonRow);
    buttonRow->setBounds (7, y + 25, 186, 24);
    addAndMakeVisible (buttonRow);
    using B = juce::Button;
    // Both layouts fill x 2 to 170 without a gap: 84 + 84 pixels for spectra, 20 + 26 + 61 + 61
    // for transfer functions. The connected edges mark the sides where a button meets its
    // neighbour.
    if (mode == 0)
    {
        addImageButton (*buttonRow, stopName, { 2, 0, 84, 18 }, B::ConnectedOnRight);
        addImageButton (*buttonRow, startName, { 86, 0, 84, 18 }, B::ConnectedOnLeft);
    }
    else
    {
        addImageButton (*buttonRow, stopName, { 2, 0, 20, 18 }, B::ConnectedOnRight);
        addImageButton (*buttonRow, startName, { 22, 0, 26, 18 }, B::ConnectedOnLeft | B::ConnectedOnRight);
        const struct { const juce::String& text; juce::Rectangle<int> bounds; int edges; } tracks[] {
            { allTrackName, { 48, 0, 61, 18 }, B::ConnectedOnLeft | B::ConnectedOnRight },
            { noTrackName, { 109, 0, 61, 18 }, B::ConnectedOnLeft },
        };
        for (const auto& t : tracks)
        {
            auto* button = new juce::TextButton (t.text);
            ownedChildren.add (button);
            button->setBounds (t.bounds);
            button->setConnectedEdges (t.edges);
            button->addListener (this);
            buttonRow->addAndMakeVisible (button);
        }
    }

    if (groupControl != nullptr)
    {
        // The button row ends at y + 49, which leaves 10 pixels for the separating line that paint
        // draws above the group control.
        groupControl->setTopLeftPosition (5, y + 59);
        groupControl->addListener (this);
        addAndMakeVisible (groupControl);
    }
}

// Searches the owned children rather than the direct ones, so the buttons inside the button row
// are found too. The first match of the name decides; if that child is no button the result is
// null.
juce::Button* CCtrlPanel::findButton (const juce::String& buttonName) const
{
    for (auto* child : ownedChildren)
        if (child->getName() == buttonName)
            return dynamic_cast<juce::Button*> (child);
    return nullptr;
}

//==============================================================================
void CCtrlPanel::setGroups (const juce::StringPairArray& tabs)
{
    const juce::ScopedLock sl (lock);
    if (groupControl == nullptr || tabCombo == nullptr)
        return;

    // Text and id are noted before the list is cleared, as both are gone afterwards.
    const auto previousText = tabCombo->getText();
    const auto previousId = tabCombo->getSelectedValue();

    // The refill's notification arrives later and finds the selection restored.
    tabCombo->clear (juce::sendNotificationAsync);
    // Keys and values run in parallel: the same index gives a tab's id and its name.
    const auto& keys = tabs.getAllKeys();
    const auto& names = tabs.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
    {
        const juce::Uuid id (keys[i]);
        tabCombo->addItem (TabListNames::shownName (id, names[i]), id);
    }

    if (previousId.has_value())
    {
        tabCombo->selectItemByValue (*previousId);
        if (tabCombo->getText() != previousText)
            selectGroup (*previousId);
    }
}

void CCtrlPanel::selectGroup (const juce::Uuid& tabId)
{
    const juce::ScopedLock sl (lock);
    // A repeated call for the same tab ends here and leaves strip and rows untouched; refreshRows
    // is the way to rebuild the rows of the tab already selected.
    if (tabId == selectedTabId)
        return;
    // Stored before the list is changed: comboBoxChanged then sees the id as already selected and
    // does not activate the group a second time.
    selectedTabId = tabId;
    if (fatChannel != nullptr)
        fatChannel->setGroup (tabId);
    if (tabCombo != nullptr)
        tabCombo->selectItemByValue (tabId);
    if (groupControl != nullptr)
        groupControl->setGroup (tabId);
}

juce::Uuid CCtrlPanel::getSelectedTabId() const
{
    const juce::ScopedLock sl (lock);
    return selectedTabId;
}

void CCtrlPanel::refreshRows()
{
    const juce::ScopedLock sl (lock);
    if (groupControl != nullptr)
        groupControl->rebuildRows();
}

void CCtrlPanel::comboBoxChanged (juce::ComboBox* combo)
{
    const juce::ScopedLock sl (lock);
    if (combo == nullptr || combo != tabCombo)
        return;
    const auto id = tabCombo->getSelectedValue();
    // An empty list, or a notification that merely echoes the present selection, must not activate
    // anything.
    if (! id.has_value() || *id == selectedTabId)
        return;
    // The activation's change message makes the live view select the tab here.
    const auto tabName = TabListNames::managerName (*id, tabCombo->getText());
    // selectedTabId stays as it is here and changes when that answer arrives through selectGroup.
    CDataMgr::getInstance()->activateGroup (tabName);
}

//==============================================================================
void CCtrlPanel::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    const auto buttonName = button->getName();
    if (buttonName == startName || buttonName == stopName)
    {
        if (groupControl == nullptr)
            return;
        // Starting or stopping runs within this call, so the wait cursor stands for its whole
        // length.
        juce::MouseCursor::showWaitCursor();
        groupControl->startStopAll (buttonName == startName);
        juce::MouseCursor::hideWaitCursor();
    }
    else if (buttonName == configName)
    {
        juce::StringPairArray properties;
        // With no tab shown the property is left out, and the listeners get an empty set.
        if (tabCombo != nullptr && tabCombo->getText().isNotEmpty())
            properties.set ("groupName", tabCombo->getText());
        notifyListeners (this, properties);
    }
    else if (buttonName == optionsName)
    {
        juce::StringPairArray properties;
        properties.set ("optionsTab", mode == 0 ? "2" : "3");
        notifyListeners (this, properties);
    }
    else if (buttonName == allTrackName || buttonName == noTrackName)
    {
        setDelayTrackingForGroup (buttonName == allTrackName);
    }
}

void CCtrlPanel::setDelayTrackingForGroup (bool on)
{
    if (groupControl == nullptr || tabCombo == nullptr)
        return;
    const auto id = tabCombo->getSelectedValue();
    if (! id.has_value() || id->isNull())
        return;
    // The ids are copied under the manager's lock and used after it is released, so the command
    // does not run while the lock is held.
    juce::StringArray ids;
    {
        auto& manager = *CDataMgr::getInstance();
        const juce::ScopedLock sl (manager.getLock());
        if (auto* group = manager.findGroupByUuid (id->toString()))
            ids = group->getMeasurementIds();
    }
    if (ids.isEmpty())
        return;
    // The command lives on the stack, so execute has to be done with it when it returns.
    CCommandDelayTrack command;
    command.setForMeasurements (on, ids);
    getCommandManager().execute (&command);
}

void CCtrlPanel::toggleDelayTrackOfActiveRow()
{
    if (groupControl == nullptr || tabCombo == nullptr)
        return;
    const auto measurementId = groupControl->getActiveRowName();
    const auto id = tabCombo->getSelectedValue();
    if (measurementId.isEmpty() || ! id.has_value())
        return;
    auto& manager = *CDataMgr::getInstance();
    bool tracking = false;
    {
        const juce::ScopedLock sl (manager.getLock());
        auto* group = manager.findGroupByUuid (id->toString());
        // The cast gives null for an unknown id as well as for a measurement that is not live;
        // either way there is nothing to toggle.
        auto* live = group != nullptr ? dynamic_cast<CMeasurementLive*> (group->findMeasurementById (measurementId)) : nullptr;
        if (live == nullptr)
            return;
        tracking = live->isDelayTracking();
    }
    // The state was read under the lock, but the change is made after its release.
    manager.setDelayTracking (! tracking, measurementId);
}

void CCtrlPanel::setNotificationsEnabled (bool enabled)
{
    ConfigurableComponent::setNotificationsEnabled (enabled);
    // The header button stops taking clicks without being disabled, so it does not look greyed
    // out, whereas the configure button below is really disabled.
    if (optionsButton != nullptr)
        optionsButton->setInterceptsMouseClicks (enabled, enabled);
    if (groupControl != nullptr)
        groupControl->setNotificationsEnabled (enabled);
    if (auto* config = findButton (configName))
        config->setEnabled (enabled);
}

void CCtrlPanel::configurationRequested (ConfigurableComponent* source, const juce::StringPairArray& properties)
{
    // The first source is passed on instead of this panel, so the listeners learn where the
    // request came from.
    notifyListeners (source, properties);
}

//==============================================================================
void CCtrlPanel::changeMessageReceived (const CChangeMsg& message)
{
    if (CChangeMessageInvoker::repostOffMessageThread (*this, message))
        return;
    if (message.getKind() == CChangeMsg::kindMeasurement)
    {
        const juce::ScopedLock sl (lock);
        if (fatChannel != nullptr)
            fatChannel->refresh ({});
    }
    else if (message.getKind() == CChangeMsg::kindAppearance)
    {
        // Graphs announce their trace order while holding their lock; the refresh takes the
        // data manager's lock, which comes first, so it runs once the graph is done.
        appearancePending = true;
        // Several messages before the update runs are merged into one refresh.
        triggerAsyncUpdate();
    }
}

void CCtrlPanel::handleAsyncUpdate()
{
    // The flag is cleared before the refresh, so a message that comes during it asks for another
    // one.
    if (std::exchange (appearancePending, false))
        refreshFromAppearance();
}

void CCtrlPanel::refreshFromAppearance()
{
    const juce::ScopedLock sl (lock);
    if (fatChannel == nullptr)
        return;
    // The strip is refreshed before its measurement name is read; the other way round the row of
    // the former measurement would be activated.
    fatChannel->refresh ({});
    if (groupControl != nullptr)
        groupControl->activateRowByName (fatChannel->getMeasurementName());
}

//==============================================================================
void CCtrlPanel::readColours()
{
    auto& lf = getLookAndFeel();
    fillColour = PanelArt::skinColour (lf, fillColourId, 0xFF35414D);
    frameColour = PanelArt::skinColour (lf, frameColourId, 0xFF5A6470);
}

void CCtrlPanel::lookAndFeelChanged()
{
    readColours();
    // The images hold the old skin's colours, so they have to be drawn anew.
    updateButtonImages();
    repaint();
}

void CCtrlPanel::updateButtonImages()
{
    auto& lf = getLookAndFeel();
    using PanelArt::skinColour;
    if (auto* config = dynamic_cast<juce::ImageButton*> (findButton (configName)))
    {
        const auto icon = PanelArt::configureIcon (skinColour (lf, configureIconColourId, 0xFFFBFBFB));
        // The icon is captured by reference and must be drawn before this block ends.
        PanelArt::setButtonImages (*config, lf, juce::Colour(), [&] (juce::Graphics& g, juce::Colour) { g.drawImageAt (icon, 2, 3); });
    }
    if (auto* stop = dynamic_cast<juce::ImageButton*> (findButton (stopName)))
    {
        const int w = stop->getWidth();
        PanelArt::setButtonImages (*stop, lf, skinColour (lf, stopColourId, 0xFFFBFBFB), [w] (juce::Graphics& g, juce::Colour colour) {
            g.setColour (colour);
            // At a width of 84 the square runs from x 38 to 46 and from y 5 to 13, the middle of
            // an 18-pixel button.
            g.fillRect (w / 2 - 4, 5, 8, 8);
        });
    }
    if (auto* start = dynamic_cast<juce::ImageButton*> (findButton (startName)))
    {
        // At a width of 84 the triangle runs from x 36 to its tip at 48.
        const float x = (float) (start->getWidth() / 2 - 6);
        PanelArt::setButtonImages (*start, lf, skinColour (lf, startColourId, 0xFFFBFBFB), [x] (juce::Graphics& g, juce::Colour colour) {
            juce::Path triangle;
            triangle.addTriangle (x, 5.0f, x, 13.0f, x + 12.0f, 9.0f);
            g.setColour (colour);
            g.fillPath (triangle);
        });
    }
}

void CCtrlPanel::visibilityChanged()
{
    if (! isVisible())
        return;
    // Reaches this panel and its children through lookAndFeelChanged, so a skin changed while the
    // panel was hidden is caught up with.
    sendLookAndFeelChange();
    if (fatChannel != nullptr)
        fatChannel->refresh ({});
}

void CCtrlPanel::resized()
{
    // The group control keeps its width and takes the height that is left, less 5 pixels: a panel
    // 600 high with the control at y 314 gives it 281.
    if (groupControl != nullptr)
        groupControl->setSize (groupControl->getWidth(), getHeight() - groupControl->getY() - 5);
}

void CCtrlPanel::paint (juce::Graphics& g)
{
    PanelArt::paintPanel (g, (float) width, (float) getHeight(), frameColour, fillColour);
    g.setColour (frameColour);
    // The lines keep 10 pixels from either side of the 186-pixel panel.
    auto line = [&g] (int y) { g.drawHorizontalLine (y, 10.0f, 176.0f); };
    line (35);
    if (fatChannel != nullptr)
        line (fatChannel->getBottom() + 5);
    if (groupControl != nullptr)
    {
        line (groupControl->getY() - 10);
        line (groupControl->getBottom() + 10);
    }
}
