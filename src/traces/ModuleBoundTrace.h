#pragma once

#include "engine/IMathModule.h"
#include "traces/ITrace.h"

/** What the live spectrum and transfer-function traces share: the math module they are bound
    to (not owned), registered as its listener from construction until the trace goes or is
    unbound, and forgotten when the module announces its deletion. A trace made without a
    module is a stored one. Under the trace lock. */
template <typename Module>
class ModuleBoundTrace : public ITrace,
                         public IMathModule::Listener
{
public:
    ~ModuleBoundTrace() override
    {
        const juce::ScopedLock sl (lock);
        unbind();
    }

    void mathModuleDeleted (IMathModule* deleted) override
    {
        const juce::ScopedLock sl (lock);
        if (module == deleted)
            module = nullptr;
    }

protected:
    /** With a module: registers with it and sets origin 1. */
    ModuleBoundTrace (int kindFlag, Module* source, const juce::String& reference, const juce::String& traceId, const juce::String& traceName)
        : module (source)
    {
        setKind (kindFlag);
        setId (traceId);
        setName (traceName);
        setGroupReference (reference);
        if (module != nullptr)
        {
            module->addListener (this);
            setOrigin (live);
        }
    }

    /** Under the lock: leaves the module's listeners; the trace then keeps its data. */
    void unbind()
    {
        if (module != nullptr)
            module->removeListener (this);
        module = nullptr;
    }

    Module* module = nullptr;
};
