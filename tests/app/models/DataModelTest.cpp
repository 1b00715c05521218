// The data-model base: batched property changes, listeners, child models and the tree search.

#include "app/IDataModel.h"

#include <gtest/gtest.h>

namespace
{
/** A model with two properties: 0 an integer, 1 a text. */
class TwoValueModel : public IDataModel
{
public:
    int getProperty (const juce::var& id, juce::var& value) override
    {
        // Checked before the cast, because a text such as "0" would otherwise convert to a valid
        // id.
        if (! isPropertyId (id))
            return noSuchProperty;
        switch ((int) id)
        {
            case 0: value = number; return ok;
            case 1: value = text; return ok;
            default: return noSuchProperty;
        }
    }

    int setProperty (const juce::var& id, const juce::var& value) override
    {
        // A void value is refused with the same code as a bad id, before it could be converted to
        // 0 or an empty text.
        if (! isPropertyId (id) || value.isVoid())
            return noSuchProperty;
        switch ((int) id)
        {
            // Goes through the base's changeValue and not a plain assignment, since that is where
            // a change leads to a notification; storing an equal value stays silent.
            case 0: changeValue (number, (int) value); return ok;
            case 1: changeValue (text, value.toString()); return ok;
            default: return noSuchProperty;
        }
    }

    // Public so that tests can seed and inspect the values directly, without a notification.
    int number = 0;
    juce::String text;
};

// Adds nothing but a distinct type, which the tree search can tell apart from its base.
class OtherModel : public TwoValueModel {};

// Counts the notifications and remembers the model that sent the latest one.
struct CountingListener : IDataModel::Listener
{
    void modelChanged (IDataModel* model) override { ++calls; last = model; }
    int calls = 0;
    IDataModel* last = nullptr;
};

struct BatchCase
{
    // Also becomes the last part of the generated test's name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    // Paired by index: the first value belongs to the first id.
    juce::Array<juce::var> ids, values;
    int expectedResult, expectedNotifications, expectedNumber;
    juce::String expectedText;
};

// Test names show the case's name, not its bytes.
void PrintTo (const BatchCase& c, std::ostream* os) { *os << c.name; }

class SetPropertiesTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P (SetPropertiesTest, NotifiesOnceWhateverTheBatchDoes)
{
    const auto& c = GetParam();
    TwoValueModel model;
    // Seeded by plain assignment before the listener is added, so the count covers the batch
    // alone.
    model.number = 1;
    model.text = "old";
    CountingListener listener;
    model.addListener (&listener);

    EXPECT_EQ (model.setProperties (c.ids, c.values), c.expectedResult);
    EXPECT_EQ (listener.calls, c.expectedNotifications);
    EXPECT_EQ (model.number, c.expectedNumber);
    EXPECT_EQ (model.text, c.expectedText);
}

// A batch whose lists match in length and are not empty notifies once, even if nothing changes or
// an id is refused. It stops at the first refusal and keeps what was already stored: ids 0 and 9
// leave number at 5, while ids 9 and 0 never reach the 7 and leave it at 1. Lists of different
// lengths, here two ids and three values, store nothing, stay silent and still return ok.
INSTANTIATE_TEST_SUITE_P (Batches, SetPropertiesTest, ::testing::Values (
    BatchCase { "bothChange", { 0, 1 }, { 5, "new" }, IDataModel::ok, 1, 5, "new" },
    BatchCase { "nothingChanges", { 0, 1 }, { 1, "old" }, IDataModel::ok, 1, 1, "old" },
    BatchCase { "secondIdUnknown", { 0, 9 }, { 5, "x" }, IDataModel::noSuchProperty, 1, 5, "old" },
    BatchCase { "firstIdUnknownStops", { 9, 0 }, { 5, 7 }, IDataModel::noSuchProperty, 1, 1, "old" },
    BatchCase { "voidValue", { 0, 1 }, { 5, juce::var() }, IDataModel::noSuchProperty, 1, 5, "old" },
    BatchCase { "lengthsDiffer", { 0, 1 }, { 5, "new", 3 }, IDataModel::ok, 0, 1, "old" },
    BatchCase { "empty", {}, {}, IDataModel::ok, 0, 1, "old" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (DataModel, SingleSetterNotifiesOnlyAChange)
{
    TwoValueModel model;
    CountingListener listener;
    model.addListener (&listener);

    EXPECT_EQ (model.setProperty (0, 3), IDataModel::ok);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (listener.last, &model);
    // The same value again succeeds but does not count as a change. A batch differs here, as it
    // notifies even when nothing changes.
    EXPECT_EQ (model.setProperty (0, 3), IDataModel::ok);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (model.setProperty ("0", 4), IDataModel::noSuchProperty);
    EXPECT_EQ (model.number, 3);
}

TEST (DataModel, ListenerAndChildRegistrationCodes)
{
    TwoValueModel model;
    CountingListener a, b;
    EXPECT_EQ (model.addListener (&a), IDataModel::ok);
    EXPECT_EQ (model.addListener (&a), IDataModel::alreadyPresent);
    // Removing a listener that was never added has its own code and does not disturb the one that
    // is registered.
    EXPECT_EQ (model.removeListener (&b), IDataModel::notPresent);
    EXPECT_EQ (model.addListener (&b), IDataModel::ok);
    EXPECT_EQ (model.removeListener (&a), IDataModel::ok);

    model.setProperty (0, 1);
    // The removed listener stays at zero while the remaining one is called.
    EXPECT_EQ (a.calls, 0);
    EXPECT_EQ (b.calls, 1);

    auto* child = new TwoValueModel();
    EXPECT_EQ (model.addChildModel (child), IDataModel::ok);
    // The same pointer is refused the second time, so the number of children stays at 1.
    EXPECT_EQ (model.addChildModel (child), IDataModel::alreadyPresent);
    EXPECT_EQ (model.getNumChildModels(), 1);
}

TEST (DataModel, ListenerRemovedDuringARoundIsNotCalled)
{
    TwoValueModel model;
    CountingListener second;

    // Takes another listener off the model from inside the callback, which alters the listener
    // list while a round is still running.
    struct Remover : IDataModel::Listener
    {
        void modelChanged (IDataModel* m) override { m->removeListener (other); }
        IDataModel::Listener* other = nullptr;
    } remover;
    remover.other = &second;

    // Registered ahead of its target. The zero below holds only if this one is called first and
    // the running round then respects the removal.
    model.addListener (&remover);
    model.addListener (&second);
    model.setProperty (0, 1);
    EXPECT_EQ (second.calls, 0);
}

TEST (DataModel, BaseAnswersForModelsWithoutSection)
{
    TwoValueModel model;
    // Starts with an element in it, so the null checked below shows that toXml clears the pointer
    // even when it has nothing to write.
    std::unique_ptr<juce::XmlElement> section (new juce::XmlElement ("x"));
    EXPECT_EQ (model.getTypeName(), "");
    EXPECT_EQ (model.toXml (section), IDataModel::notHandled);
    EXPECT_EQ (section, nullptr);
    EXPECT_EQ (model.fromXml (nullptr), IDataModel::notHandled);

    bool flag = false;
    model.setProperty (0, 2);
    EXPECT_EQ (model.getBoolProperty (0, flag), IDataModel::ok);
    // The integer 2 reads as true: a number other than zero converts to a set flag.
    EXPECT_TRUE (flag);
    flag = true;
    EXPECT_EQ (model.getBoolProperty (7, flag), IDataModel::noSuchProperty);
    // A failed read leaves the caller's variable as it was.
    EXPECT_TRUE (flag);
}

TEST (DataModel, PropertiesInChildrenStopAtTheFirstThatAnswers)
{
    TwoValueModel parent;
    juce::var value;
    // With no children the answer is notHandled. Once there are children and none of them knows
    // the id, it is noSuchProperty, as the last check shows.
    EXPECT_EQ (parent.getPropertyInChildren (0, value), IDataModel::notHandled);

    // Refuses every id but 1, so a search for id 0 has to move on to the next child.
    struct OnlyText : TwoValueModel
    {
        int getProperty (const juce::var& id, juce::var& v) override { return (int) id == 1 ? TwoValueModel::getProperty (id, v) : noSuchProperty; }
        int setProperty (const juce::var& id, const juce::var& v) override { return (int) id == 1 ? TwoValueModel::setProperty (id, v) : noSuchProperty; }
    };
    auto* first = new OnlyText();
    auto* second = new TwoValueModel();
    auto* third = new TwoValueModel();
    parent.addChildModel (first);
    parent.addChildModel (second);
    parent.addChildModel (third);

    // The first child refuses id 0, the second stores 42 and ends the search, and the third keeps
    // its 0.
    EXPECT_EQ (parent.setPropertyInChildren (0, 42), IDataModel::ok);
    EXPECT_EQ (second->number, 42);
    EXPECT_EQ (third->number, 0);
    EXPECT_EQ (parent.getPropertyInChildren (0, value), IDataModel::ok);
    EXPECT_EQ ((int) value, 42);
    EXPECT_EQ (parent.getPropertyInChildren (5, value), IDataModel::noSuchProperty);
}

TEST (DataModel, GetModelPrefersADirectChildOverAnEarlierGrandchild)
{
    TwoValueModel root;
    // A plain TwoValueModel, so a search for OtherModel does not match it and can only find
    // something beneath it.
    auto* firstChild = new TwoValueModel();
    auto* grandchild = new OtherModel();
    auto* secondChild = new OtherModel();
    root.addChildModel (firstChild);
    firstChild->addChildModel (grandchild);
    root.addChildModel (secondChild);

    OtherModel* found = nullptr;
    // The wanted type comes from the pointer passed in. The grandchild sits under the earlier
    // child, yet the direct child wins, so a node's own children are tried before going deeper.
    EXPECT_EQ (root.getModel (found), IDataModel::ok);
    EXPECT_EQ (found, secondChild);

    // Started one level down, the same search finds the grandchild, which is a direct child from
    // there.
    EXPECT_EQ (firstChild->getModel (found), IDataModel::ok);
    EXPECT_EQ (found, grandchild);

    // The model asked is itself a candidate and comes before its children, several of which would
    // match this type too.
    TwoValueModel* self = nullptr;
    EXPECT_EQ (root.getModel (self), IDataModel::ok);
    EXPECT_EQ (self, &root);

    OtherModel lonely;
    // A type no model in the tree has, so the search has to fail and leave the pointer null.
    struct Absent : TwoValueModel {};
    Absent* none = nullptr;
    EXPECT_EQ (lonely.getModel (none), IDataModel::notHandled);
    EXPECT_EQ (none, nullptr);
}
}

#include "app/IModeledObject.h"

namespace
{
/** Tells when it is deleted. */
struct WatchedModel : TwoValueModel
{
    explicit WatchedModel (bool& deletedFlag) : deleted (deletedFlag) {}
    ~WatchedModel() override { deleted = true; }
    // Written by the destructor, so the flag must outlive the model.
    bool& deleted;
};

TEST (ModeledObject, DeletesOnlyTheModelItOwns)
{
    // Declared before the models, so the flags still exist when the borrowed model is destroyed at
    // the end of the test.
    bool ownedGone = false, borrowedGone = false, lastGone = false;
    auto* owned = new WatchedModel (ownedGone);
    WatchedModel borrowed (borrowedGone);
    {
        // Lives in its own block so that its destructor has run before the final checks.
        IModeledObject object;
        object.setOwnedModel (owned);
        object.setOwnedModel (owned);      // the same model again: kept
        EXPECT_FALSE (ownedGone);
        // Passing the same pointer as a borrowed model gives up ownership without deleting it,
        // which is why the test deletes it itself at the end.
        object.setModel (owned);           // now borrowed
        object.setOwnedModel (&borrowed);  // replacing a borrowed model leaves it alive
        EXPECT_FALSE (ownedGone);
        // The object owned this local variable for a moment. Ownership has to be taken back before
        // the next replacement or the end of the block, or the object would delete something that
        // was not created with new.
        object.setModel (&borrowed);
        EXPECT_EQ (object.getModel(), &borrowed);
        object.setOwnedModel (new WatchedModel (lastGone));
        EXPECT_FALSE (borrowedGone);
    }
    // The last model was still owned when the object went away, so it was deleted with it.
    EXPECT_TRUE (lastGone);
    EXPECT_FALSE (borrowedGone);
    delete owned;
}
}
