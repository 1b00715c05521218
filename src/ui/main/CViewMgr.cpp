/*
 * Keeps the presets in a vector of owned slots, where null means empty, and hands out copies, so
 * callers hold no pointer into it. Loading goes through setView, so stored presets meet the same
 * rules as those added later. The changing methods work under the lock and notify the listener
 * after their own locked block. Changes reach the configuration only through saveViews, which has
 * to run before deleteInstance if they are to be kept.
 */
#include "ui/main/CViewMgr.h"

#include "app/ConfigStore.h"

namespace
{
// A function-local static is made on first use, so the lock does not depend on the initialisation
// order of other globals.
juce::CriticalSection& instanceLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::unique_ptr<CViewMgr>& instanceHolder()
{
    static std::unique_ptr<CViewMgr> instance;
    return instance;
}

bool isUserSlot (int slot) { return slot >= 0 && slot < CViewMgr::numUserSlots; }

struct BuiltInView
{
    const char* name;
    const char* plots;
    int mode;
};

// The position in this array is the slot: "Spectrograph" goes to slot 0 and "IR Log" to slot 6,
// which leaves user slots 7 and 8 empty. Names must differ, since setView refuses a repeated one.
constexpr BuiltInView builtInViews[] = {
    { "Spectrograph", "1", CView::liveMode },
    { "Spectrograph/Spectrograph", "1;1", CView::liveMode },
    { "RTA/RTA", "0;0", CView::liveMode },
    { "RTA/Spectrograph", "0;1", CView::liveMode },
    { "Magnitude/Magnitude", "2;2", CView::liveMode },
    { "Magnitude/Phase", "2;3", CView::liveMode },
    { "IR Log", "8", CView::impulseMode },
};
}

CViewMgr* CViewMgr::getInstance()
{
    const juce::ScopedLock sl (instanceLock());
    auto& instance = instanceHolder();
    if (instance == nullptr)
    {
        instance.reset (new CViewMgr());
        instance->load();
    }
    // The pointer is valid until deleteInstance; callers should fetch it anew rather than keep it.
    return instance.get();
}

void CViewMgr::deleteInstance()
{
    const juce::ScopedLock sl (instanceLock());
    instanceHolder().reset();
}

CViewMgr::CViewMgr()
{
    // All slots exist from the start as null, so a slot that passes isUserSlot can be indexed
    // without a size check.
    slots.resize ((size_t) numSlots);
}

void CViewMgr::load()
{
    // The lock is re-entrant, which lets setView and isNameFree take it again on this thread.
    const juce::ScopedLock sl (lock);
    auto* store = ConfigStore::getInstance();
    juce::StringArray children;
    // A section that exists but is empty loads no presets: the built-in ones do not come back
    // after a user has deleted them all and saved.
    if (store->findPath ({ sectionName }) != nullptr)
    {
        store->getChildNames ({ sectionName }, children);
        for (const auto& child : children)
        {
            const ConfigStore::Path path { sectionName, child };
            juce::String name, plots;
            int index = 0, mode = 0;
            bool standard = true;
            store->getValue (path, "Name", name, {});
            store->getValue (path, "Plots", plots, {});
            store->getInt (path, "Index", index, 0);
            store->getInt (path, "Mode", mode, 0);
            store->getBool (path, "StandardView", standard, true);
            if (name.isEmpty() || plots.isEmpty() || index < 0)
                continue;
            CView view (name);
            view.setPlotsFromText (plots);
            view.setMode (mode);
            view.setStandardView (standard);
            // The result is ignored: an entry whose name is already loaded is dropped, while one
            // with a new name and an index already used replaces the earlier preset.
            setView (view, index);
        }
    }
    else
    {
        for (int slot = 0; slot < (int) std::size (builtInViews); ++slot)
        {
            CView view (builtInViews[slot].name);
            view.setPlotsFromText (builtInViews[slot].plots);
            view.setMode (builtInViews[slot].mode);
            setView (view, slot);
        }
    }

    CView multiSpectrum (multiSpectrumName);
    // The one plot kind is there because setView refuses a view without plots. The non-standard
    // flag keeps saveViews from writing this preset.
    multiSpectrum.addPlot (0);
    multiSpectrum.setStandardView (false);
    setView (multiSpectrum, multiSpectrumSlot);
}

std::unique_ptr<CView> CViewMgr::getView (int slot) const
{
    const juce::ScopedLock sl (lock);
    if (slot < 0 || slot >= (int) slots.size() || slots[(size_t) slot] == nullptr)
        return nullptr;
    return std::make_unique<CView> (*slots[(size_t) slot]);
}

juce::String CViewMgr::getViewName (int slot) const
{
    const juce::ScopedLock sl (lock);
    if (slot < 0 || slot >= (int) slots.size() || slots[(size_t) slot] == nullptr)
        return {};
    return slots[(size_t) slot]->getName();
}

bool CViewMgr::isNameFree (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    // Trimming serves only the blank test. The comparison below uses the name as given, so case
    // and outer spaces make a difference.
    if (name.trim().isEmpty())
        return false;
    return std::none_of (slots.begin(), slots.end(), [&name] (const auto& view) { return view != nullptr && view->getName() == name; });
}

bool CViewMgr::setView (const CView& view, int slot)
{
    {
        const juce::ScopedLock sl (lock);
        // The target slot's present preset counts too, so storing again under its own name returns
        // false.
        if (slot < 0 || ! isNameFree (view.getName()) || view.getNumPlots() == 0)
            return false;
        if (slot < (int) slots.size())
            slots[(size_t) slot] = std::make_unique<CView> (view);
        else
            slots.push_back (std::make_unique<CView> (view));
    }
    // The block above has released its lock, so the listener is not called with it held by this
    // method. During load no listener is set yet.
    notify();
    return true;
}

void CViewMgr::deleteView (int slot)
{
    {
        const juce::ScopedLock sl (lock);
        // The range test must come first, as it guards the index into slots.
        if (! isUserSlot (slot) || slots[(size_t) slot] == nullptr)
            return;
        slots[(size_t) slot].reset();
    }
    notify();
}

bool CViewMgr::renameView (int slot, const juce::String& name)
{
    {
        const juce::ScopedLock sl (lock);
        if (! isUserSlot (slot) || slots[(size_t) slot] == nullptr || ! isNameFree (name))
            return false;
        slots[(size_t) slot]->setName (name);
    }
    notify();
    return true;
}

bool CViewMgr::swapViews (int first, int second)
{
    {
        const juce::ScopedLock sl (lock);
        if (! isUserSlot (first) || ! isUserSlot (second) || first == second)
            return false;
        // Either slot may be empty; the swap then simply moves the other preset.
        std::swap (slots[(size_t) first], slots[(size_t) second]);
    }
    notify();
    return true;
}

int CViewMgr::findFreeSlot() const
{
    const juce::ScopedLock sl (lock);
    for (int slot = 0; slot < numUserSlots; ++slot)
        if (slots[(size_t) slot] == nullptr)
            return slot;
    return -1;
}

void CViewMgr::saveViews()
{
    const juce::ScopedLock sl (lock);
    auto* store = ConfigStore::getInstance();
    // Removing the whole section first also drops the entries of presets deleted or moved since
    // the last save.
    store->removePath ({ sectionName });
    store->createPath ({ sectionName });
    for (int slot = 0; slot < (int) slots.size(); ++slot)
    {
        const auto* view = slots[(size_t) slot].get();
        // The multi-spectrum preset is made anew at every load.
        if (view == nullptr || ! view->isStandardView())
            continue;
        // Slot 0 is written as "View1" with Index 0. Loading places a preset by its Index, not by
        // this name.
        const ConfigStore::Path path { sectionName, "View" + juce::String (slot + 1) };
        if (! store->createPath (path))
            continue;
        store->setValue (path, "Name", view->getName());
        store->setValue (path, "Index", juce::String (slot));
        store->setValue (path, "Plots", view->getPlotsText());
        store->setValue (path, "Mode", juce::String (view->getMode()));
        store->setValue (path, "StandardView", "1");
    }
}

void CViewMgr::setListener (Listener* newListener)
{
    const juce::ScopedLock sl (lock);
    listener = newListener;
}

CViewMgr::Listener* CViewMgr::getListener() const
{
    const juce::ScopedLock sl (lock);
    return listener;
}

void CViewMgr::notify()
{
    // The pointer is read under the lock but called without it, so a listener has to unregister
    // before it is destroyed.
    if (auto* toTell = getListener())
        toTell->viewsChanged();
}
