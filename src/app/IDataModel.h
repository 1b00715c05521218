#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <memory>

/** The base of every model: state that the application remembers between runs and that
    several components watch.

    A model owns its values and its child models, tells its listeners after every change
    (a setter that is given the current value tells nobody) and turns itself into one XML
    section named by getTypeName() and back. Property ids are small integers and values
    are juce::var (bool, integer, double or text).

    Every operation answers a result code: ok, wrongSection (fromXml was given a section of
    another tag; the model has been reset to its defaults), noSuchProperty (also for an id
    that is not an integer or a void value), alreadyPresent, notPresent, or notHandled.

    Models have no lock: they are created, changed, read and notified on the message thread,
    and listeners run synchronously inside the setter. Listeners must remove themselves
    before they are destroyed; the model never announces that it goes away. */
class IDataModel
{
public:
    enum Result
    {
        notHandled = -1,
        ok = 0,
        wrongSection = 1,
        noSuchProperty = 2,
        alreadyPresent = 3,
        notPresent = 4
    };

    /** Told after a property change or an XML restore of a model. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void modelChanged (IDataModel* model) = 0;
    };

    IDataModel() = default;
    /** Deletes the child models; listeners are dropped without being told. */
    virtual ~IDataModel();

    /** Asks getProperty and, when it answers ok, converts the value to bool. */
    virtual int getBoolProperty (const juce::var& id, bool& value);
    virtual int getProperty (const juce::var& id, juce::var& value) = 0;

    /** Sets several properties with one notification: listeners hear exactly once (also when
        a property failed or nothing changed). Lists that are empty or of different lengths
        change nothing and answer ok. Stops at, and answers, the first failing result. */
    virtual int setProperties (const juce::Array<juce::var>& ids, const juce::Array<juce::var>& values);
    virtual int setProperty (const juce::var& id, const juce::var& value) = 0;

    /** alreadyPresent for a listener registered before, notHandled for nullptr. */
    virtual int addListener (Listener* listener);
    /** notPresent for a listener that is not registered. */
    virtual int removeListener (Listener* listener);

    /** The tag of the model's section; "" when it has none. */
    virtual juce::String getTypeName() const;
    /** Builds the model's section (the caller owns it); notHandled when the model has none
        or an element cannot be made, and then section is left empty. */
    virtual int toXml (std::unique_ptr<juce::XmlElement>& section);
    /** Resets to the defaults and reads the section (nullptr for none); notHandled in the base. */
    virtual int fromXml (const juce::XmlElement* section);

    /** Asks each direct child in order; answers the first ok, else the last child's answer,
        or notHandled without children. */
    virtual int getPropertyInChildren (const juce::var& id, juce::var& value);
    virtual int setPropertyInChildren (const juce::var& id, const juce::var& value);

    /** Calls modelChanged on every listener in registration order, unless notifications are
        held back by setProperties. */
    void notifyListeners();

    /** The parent owns the model from now on; alreadyPresent when it is a child already,
        notHandled for nullptr. */
    int addChildModel (IDataModel* model);
    /** Hands a child back to the caller, who owns it from now on; null when it is no child. */
    std::unique_ptr<IDataModel> releaseChildModel (IDataModel* model);
    int getNumChildModels() const { return children.size(); }
    IDataModel* getChildModel (int index) const { return children[index]; }

    /** Finds the first model of type T in this model's tree: the model itself, else the
        first direct child that is a T, else the same search in each child's tree in turn.
        ok with the model, or notHandled. */
    template <typename T>
    int getModel (T*& found)
    {
        if (auto* self = dynamic_cast<T*> (this))
            return found = self, ok;

        for (auto* child : children)
            if (auto* match = dynamic_cast<T*> (child))
                return found = match, ok;

        for (auto* child : children)
            if (child->getModel (found) == ok)
                return ok;

        return notHandled;
    }

    /** True for an id usable as a property id (an integer). */
    static bool isPropertyId (const juce::var& id) { return id.isInt() || id.isInt64(); }

protected:
    /** The setter convention: a value equal to the current one changes nothing and tells
        nobody; a different one is stored and announced. True when it changed. */
    template <typename T>
    bool changeValue (T& field, const T& newValue)
    {
        if (field == newValue)
            return false;
        field = newValue;
        notifyListeners();
        return true;
    }

    /** For fromXml after the reset: ok for nullptr or a section of the model's own tag,
        wrongSection for any other tag. */
    int checkSectionTag (const juce::XmlElement* section) const;

    /** For toXml: hands the built element to the caller when every child could be made,
        else drops it and answers notHandled. */
    static int handOverSection (std::unique_ptr<juce::XmlElement> built, bool complete,
                                std::unique_ptr<juce::XmlElement>& section);

private:
    bool notificationsOn = true;
    juce::Array<Listener*> listeners;
    juce::OwnedArray<IDataModel> children;

    JUCE_DECLARE_NON_COPYABLE (IDataModel)
};
