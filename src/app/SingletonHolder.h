#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>

/** Holds a process-wide object that is created on first use under a lock of its own and
    deleted explicitly (at shutdown) by replacing it with nullptr.

    Used as a function-local or file-scope static by the singletons' getInstance /
    setInstance routines; the object guards its own state with its own lock. */
template <typename Object>
class SingletonHolder
{
public:
    /** The object, made by create() when none exists. */
    template <typename Factory>
    Object* getOrCreate (Factory&& create)
    {
        const juce::ScopedLock sl (lock);
        if (object == nullptr)
            object = create();
        return object.get();
    }

    Object* getOrCreate() { return getOrCreate ([] { return std::make_unique<Object>(); }); }

    /** The object, or nullptr when none exists now. */
    Object* getIfExists()
    {
        const juce::ScopedLock sl (lock);
        return object.get();
    }

    /** Replaces the object; the old one is deleted outside the lock, so that its
        destructor may still reach the holder. */
    void reset (Object* replacement = nullptr)
    {
        std::unique_ptr<Object> old;
        {
            const juce::ScopedLock sl (lock);
            if (object.get() == replacement)
                return;
            old = std::exchange (object, std::unique_ptr<Object> (replacement));
        }
    }

private:
    juce::CriticalSection lock;
    std::unique_ptr<Object> object;
};
