/*
 * Clears the always-on-top state of desktop windows at construction and sets it again at
 * destruction. The list of weak pointers links the two halves: it holds the windows this object
 * changed, in the order it changed them.
 */
#include "app/AlwaysOnTopSuspender.h"

AlwaysOnTopSuspender::AlwaysOnTopSuspender()
{
    suspendAll();
}

AlwaysOnTopSuspender::~AlwaysOnTopSuspender()
{
    restoreAll();
}

void AlwaysOnTopSuspender::suspendAll()
{
    // Collected first: changing the state may re-create a window's peer, which reorders the
    // desktop's list while it is walked.
    auto& desktop = juce::Desktop::getInstance();
    std::vector<juce::Component::SafePointer<juce::Component>> onTop;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* component = desktop.getComponent (i); component != nullptr && component->isAlwaysOnTop())
            onTop.emplace_back (component);

    for (auto& window : onTop)
    {
        // Clearing an earlier window can run code that deletes a later one, which leaves its
        // pointer null.
        if (window == nullptr)
            continue;
        window->setAlwaysOnTop (false);
        suspended.push_back (window);
    }
}

void AlwaysOnTopSuspender::restoreAll()
{
    for (auto it = suspended.rbegin(); it != suspended.rend(); ++it)
        if (auto* window = it->getComponent())
            window->setAlwaysOnTop (true);
    // Makes a further call, such as the destructor's after an explicit restore, do nothing.
    suspended.clear();
}

void AlwaysOnTopSuspender::removeEntriesForComponent (juce::Component* component)
{
    // A deleted window's entry compares as null, so passing null drops the dead entries.
    suspended.erase (std::remove_if (suspended.begin(), suspended.end(),
                                     [component] (const auto& entry) { return entry.getComponent() == component; }),
                     suspended.end());
}
