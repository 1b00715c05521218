#pragma once

#include "ui/main/CView.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** The process-wide view presets: ten slots, 0-8 the user's (keys 1-9), 9 the fixed
    "Multi-Spectrum" preset (key 0). Loaded from the configuration section "Views" on first use
    (the built-in presets when the section is missing) and written back by saveViews at
    shutdown. Preset names are unique; a preset holds at least one plot kind.

    Every operation takes the manager's lock; the instance is made under a process-wide lock. */
class CViewMgr
{
public:
    /** The open User Views dialog, told of every change of the presets. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void viewsChanged() = 0;
    };

    static constexpr int numSlots = 10, numUserSlots = 9, multiSpectrumSlot = 9;
    static inline const juce::String sectionName { "Views" };
    static inline const juce::String multiSpectrumName { "Multi-Spectrum" };

    /** The instance, made and loaded on first use. */
    static CViewMgr* getInstance();
    /** Deletes the instance (without saving); the next getInstance loads it again. */
    static void deleteInstance();

    /** A copy of the preset of that slot; null for an empty slot or one out of range. */
    std::unique_ptr<CView> getView (int slot) const;
    /** The preset's name or "" for an empty slot. */
    juce::String getViewName (int slot) const;
    /** False for a name that is blank or equals (exactly) the name of any preset. */
    bool isNameFree (const juce::String& name) const;
    /** Stores a copy in the slot (a slot past the end appends) when the name is free and the
        view has a plot kind; true when stored. */
    bool setView (const CView& view, int slot);
    /** Empties a user slot (0-8). */
    void deleteView (int slot);
    /** Renames the preset of a user slot to a free name; true when renamed. */
    bool renameView (int slot, const juce::String& name);
    /** Exchanges the presets of two user slots (0-8); false (nothing changed) otherwise. */
    bool swapViews (int first, int second);
    /** The first empty user slot, -1 when all are used. */
    int findFreeSlot() const;
    /** Rewrites "Views": one "View<slot+1>" per stored standard-layout preset. */
    void saveViews();

    void setListener (Listener* newListener);
    Listener* getListener() const;

private:
    CViewMgr();
    void load();
    void notify();

    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<CView>> slots;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CViewMgr)
};
