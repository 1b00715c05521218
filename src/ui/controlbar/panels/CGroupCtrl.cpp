/*
 * Builds a scrolling column of measurement rows for one tab and passes actions on to them.
 * setGroup() stores the tab and rebuildRows() replaces the rows from its measurements; the
 * viewport owns the component that holds them. Since a rebuild deletes the rows, the code
 * remembers measurement ids and finds the row again when it needs it. The active row is shared by
 * the whole program, so each action for it first checks that it is in this list. Height changes of
 * a row come back through componentMovedOrResized(), which stacks the rows again.
 */
#include "ui/controlbar/panels/CGroupCtrl.h"

#include "app/Localiser.h"
#include "data/CDataMgr.h"
#include "data/CMeasurement.h"
#include "ui/controlbar/CMeasurementCtrl.h"
#include "ui/widgets/IIconFactory.h"

CGroupCtrl::CGroupCtrl (int controlKind, CGraph* liveGraph)
    : ConfigurableComponent ("groupCtrl_" + juce::String (controlKind)), kind (controlKind), graph (liveGraph)
{
    setSize (width, 400);
    viewport.setScrollBarThickness (11);
    viewport.setScrollBarsShown (true, false);
    viewport.setBounds (0, 0, width, 400);
    addAndMakeVisible (viewport);
}

CGroupCtrl::~CGroupCtrl()
{
    deleteRows();
}

void CGroupCtrl::setIconFactory (IIconFactory* factory)
{
    icons = factory;
}

juce::Component* CGroupCtrl::getContent() const
{
    return viewport.getViewedComponent();
}

CMeasurementCtrl* CGroupCtrl::findRow (const juce::String& measurementId) const
{
    // An empty id matches nothing, so a child without a name cannot be returned by mistake. The
    // comparison is exact, including case.
    if (auto* content = getContent(); content != nullptr && measurementId.isNotEmpty())
        for (auto* child : content->getChildren())
            if (child->getName() == measurementId)
                return dynamic_cast<CMeasurementCtrl*> (child);
    return nullptr;
}

CMeasurementCtrl* CGroupCtrl::findActiveRow() const
{
    // The active row may sit in another list; it is returned only if it is found among the
    // children here.
    auto* active = CMeasurementCtrl::getActiveRow();
    if (auto* content = getContent(); content != nullptr && active != nullptr)
        for (auto* child : content->getChildren())
            if (child == active)
                return active;
    return nullptr;
}

void CGroupCtrl::deleteRows()
{
    if (auto* content = getContent())
    {
        // Unregistering first keeps a row from calling back into this object while it is being
        // deleted.
        for (auto* child : content->getChildren())
            child->removeComponentListener (this);
        // A JUCE component does not delete its children, so the rows go before the component that
        // holds them. That one is deleted by the viewport, which was given ownership in
        // rebuildRows().
        content->deleteAllChildren();
    }
    viewport.setViewedComponent (nullptr, true);
}

void CGroupCtrl::setGroup (const juce::Uuid& newTabId)
{
    const juce::ScopedLock sl (lock);
    if (newTabId == tabId)
        return;
    tabId = newTabId;
    rebuildRows();
}

void CGroupCtrl::rebuildRows()
{
    const juce::ScopedLock sl (lock);
    if (tabId.isNull())
        return;

    // The id is copied because deleteRows() destroys the active row itself.
    juce::String activeId;
    if (auto* active = findActiveRow())
        activeId = active->getMeasurementId();
    deleteRows();

    // The taken measurements (ids and row modes) first, under the data manager's lock; the
    // rows are made after it, as each row reads its measurement with the lock itself.
    std::vector<std::pair<juce::String, int>> taken;
    if (auto* manager = CDataMgr::getInstanceIfExists())
    {
        const juce::ScopedLock dataLock (manager->getLock());
        if (auto* group = manager->findGroupByUuid (tabId.toString()))
        {
            const auto& list = group->getMeasurementList();
            for (int i = 0; auto* measurement = list.getMeasurement (i); ++i)
            {
                // Kinds 0 and 2 are the spectrum family, 1 and 3 the transfer functions;
                // 2 and 3 are the live averages.
                const int measurementKind = measurement->getKind();
                // The mode comes out equal to the measurement's kind: in a list of kind 1, a
                // measurement of kind 3 passes as 3 % 2 is 1, and gets 1 + 2 = 3. The lower bound
                // is needed because -2 % 2 is 0 and would pass as kind 0.
                if (measurementKind >= 0 && measurementKind <= 3 && measurementKind % 2 == kind)
                    taken.emplace_back (measurement->getId(), kind + (measurementKind >= 2 ? 2 : 0));
            }
        }
    }

    auto content = std::make_unique<juce::Component>();
    int y = 0;
    for (const auto& [id, mode] : taken)
    {
        auto* row = new CMeasurementCtrl (mode, tabId, id, graph);
        // Running state, trace and delay come from the measurement.
        row->refresh();
        if (activeId.isNotEmpty() && activeId == id)
        {
            // Activation can change the row's height, so it comes before the height is added to y
            // and before this object listens for resizing. Clearing the id keeps a second row with
            // the same id from being activated too.
            row->setActive();
            activeId.clear();
        }
        row->addListener (this);
        row->addComponentListener (this);
        row->setTopLeftPosition (rowX, y);
        if (icons != nullptr)
            row->getSwatch().setIcons (*icons);
        content->addAndMakeVisible (row);
        y += row->getHeight() + rowGap;
    }
    content->setBounds (0, 0, width, y);
    // Releasing the pointer and passing true hands the content to the viewport, which deletes it
    // when it is replaced.
    viewport.setViewedComponent (content.release(), true);
}

void CGroupCtrl::startStopAll (bool start)
{
    const auto ids = getRowNames();
    if (ids.isEmpty())
        return;
    const auto activeId = getActiveRowName();

    // Starting a row sends change messages that may rebuild the list: each row is looked up
    // by its id at its turn, and no row is held across a start.
    juce::StringArray errors;
    for (int i = ids.size(); --i >= 0;)
    {
        auto* row = findRow (ids[i]);
        if (row == nullptr)
            continue;
        if (start)
        {
            if (const auto error = row->start(); error.isNotEmpty())
                errors.add (error);
        }
        else
        {
            row->stop();
        }
    }

    // The row that was active before the loop becomes active again; if its id has left the list,
    // the first row is taken. With no active row here beforehand, nothing is selected.
    if (activeId.isNotEmpty())
        selectActiveRow (activeId);
    if (! errors.isEmpty())
        Localiser::getInstance()->showAlertAsync (errors.joinIntoString ("\n"), {}, false);
}

juce::StringArray CGroupCtrl::getRowNames() const
{
    juce::StringArray names;
    if (auto* content = getContent())
        for (auto* child : content->getChildren())
            if (auto* row = dynamic_cast<CMeasurementCtrl*> (child))
                names.add (row->getMeasurementId());
    return names;
}

juce::String CGroupCtrl::getActiveRowName() const
{
    const juce::ScopedLock sl (lock);
    auto* active = findActiveRow();
    return active != nullptr ? active->getMeasurementId() : juce::String();
}

void CGroupCtrl::selectActiveRow (const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    const auto ids = getRowNames();
    auto id = measurementId;
    // With rows "A1" and "B2", the id "b2" is accepted, found at index 1 and looked up below as
    // "B2", since findRow() needs the exact case. An empty or unknown id becomes "A1", and an
    // empty list ends the call.
    if (id.isEmpty() || ! ids.contains (id, true))
        id = ids.isEmpty() ? juce::String() : ids[0];
    if (id.isEmpty())
        return;
    // The list may hold the id in another case: take the row's own.
    if (auto* row = findRow (ids[ids.indexOf (id, true)]))
        row->setActive();
}

void CGroupCtrl::activateRowByName (const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    if (auto* row = findRow (measurementId))
        row->refresh();
}

void CGroupCtrl::findDelayOfActiveRow()
{
    const juce::ScopedLock sl (lock);
    if (auto* row = findActiveRow())
        row->findDelay();
}

void CGroupCtrl::incrementDelayOfActiveRow()
{
    const juce::ScopedLock sl (lock);
    if (auto* row = findActiveRow())
        row->stepDelay (true);
}

void CGroupCtrl::decrementDelayOfActiveRow()
{
    const juce::ScopedLock sl (lock);
    if (auto* row = findActiveRow())
        row->stepDelay (false);
}

void CGroupCtrl::configurationRequested (ConfigurableComponent* source, const juce::StringPairArray& properties)
{
    // Passed on as it came: the panel and the window see the row that asked.
    notifyListeners (source, properties);
}

void CGroupCtrl::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // The moves made below come back here with wasResized false and end at this test, so the
    // restacking does not call itself again.
    auto* content = getContent();
    if (! wasResized || content == nullptr)
        return;
    // A row grows or shrinks as it becomes active or inactive: the rows below close up.
    int y = 0;
    // Rows of heights 40 and 60 go to y 0 and 47, and the content becomes 47 + 60 + 7 = 114 high.
    for (auto* row : content->getChildren())
    {
        row->setTopLeftPosition (row->getX(), y);
        y += row->getHeight() + rowGap;
    }
    content->setSize (width, y);
}

void CGroupCtrl::moved()
{
    // The viewport's bottom stays 400 below the parent's top: at y 30 it is 370 high. If position
    // and size change together, JUCE calls moved() before resized(), so the height set there
    // holds.
    viewport.setBounds (0, 0, width, 400 - getY());
}

void CGroupCtrl::resized()
{
    viewport.setBounds (viewport.getX(), viewport.getY(), width, getHeight());
}
