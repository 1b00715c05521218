/*
 * Carries the bookkeeping shared by models: listener registration and notification, ownership of
 * child models, and helpers for XML sections. Changes made through changeValue end in
 * notifyListeners, which setProperties silences through notificationsOn so that a batch is
 * announced once, at its end.
 */
#include "app/IDataModel.h"

IDataModel::~IDataModel() = default;

int IDataModel::getBoolProperty (const juce::var& id, bool& value)
{
    // Read into a local first, so the caller's value stays untouched unless the answer is ok.
    juce::var result;
    const auto code = getProperty (id, result);
    if (code == ok)
        value = (bool) result;
    return code;
}

int IDataModel::setProperties (const juce::Array<juce::var>& ids, const juce::Array<juce::var>& values)
{
    if (ids.isEmpty() || ids.size() != values.size())
        return ok;

    // A nested call finds the flag already off and leaves the announcement to the outermost one.
    const auto wereOn = notificationsOn;
    notificationsOn = false;

    int result = ok;
    // If the second of three fails, the first stays set and the third is not tried.
    for (int i = 0; i < ids.size() && result == ok; ++i)
        result = setProperty (ids.getReference (i), values.getReference (i));

    if (wereOn)
    {
        notificationsOn = true;
        notifyListeners();
    }
    return result;
}

int IDataModel::addListener (Listener* listener)
{
    if (listener == nullptr)
        return notHandled;
    if (! listeners.addIfNotAlreadyThere (listener))
        return alreadyPresent;
    return ok;
}

int IDataModel::removeListener (Listener* listener)
{
    if (! listeners.contains (listener))
        return notPresent;
    listeners.removeFirstMatchingValue (listener);
    return ok;
}

juce::String IDataModel::getTypeName() const                       { return {}; }
int IDataModel::toXml (std::unique_ptr<juce::XmlElement>& section) { section.reset(); return notHandled; }
int IDataModel::fromXml (const juce::XmlElement*)                   { return notHandled; }

int IDataModel::getPropertyInChildren (const juce::var& id, juce::var& value)
{
    int result = notHandled;
    // Each answer overwrites the one before: noSuchProperty from the first child and notHandled
    // from the last gives notHandled.
    for (auto* child : children)
        if ((result = child->getProperty (id, value)) == ok)
            break;
    return result;
}

int IDataModel::setPropertyInChildren (const juce::var& id, const juce::var& value)
{
    int result = notHandled;
    for (auto* child : children)
        if ((result = child->setProperty (id, value)) == ok)
            break;
    return result;
}

void IDataModel::notifyListeners()
{
    if (! notificationsOn)
        return;

    // A listener removed by an earlier one during this round is not called any more.
    const auto registered = listeners;
    // Iterating over a copy lets listeners add or remove during the round; one added now is first
    // called in the next round.
    for (auto* listener : registered)
        if (listeners.contains (listener))
            listener->modelChanged (this);
}

int IDataModel::addChildModel (IDataModel* model)
{
    if (model == nullptr)
        return notHandled;
    // Held twice, the child would be deleted twice by the owning array.
    if (children.contains (model))
        return alreadyPresent;
    children.add (model);
    return ok;
}

std::unique_ptr<IDataModel> IDataModel::releaseChildModel (IDataModel* model)
{
    if (! children.contains (model))
        return nullptr;
    // false takes the pointer out without deleting the model, which the returned unique_ptr then
    // owns.
    children.removeObject (model, false);
    return std::unique_ptr<IDataModel> (model);
}

int IDataModel::checkSectionTag (const juce::XmlElement* section) const
{
    return section == nullptr || section->getTagName() == getTypeName() ? ok : wrongSection;
}

int IDataModel::handOverSection (std::unique_ptr<juce::XmlElement> built, bool complete,
                                 std::unique_ptr<juce::XmlElement>& section)
{
    section = complete ? std::move (built) : nullptr;
    return complete ? ok : notHandled;
}
