#pragma once

#include "app/IDataModel.h"

/** The small base of components that display or edit one model.

    The model is attached either borrowed (setModel) or owned (setOwnedModel). Attaching a
    different model deletes the previous one only when it was owned; attaching the same model
    again only changes the ownership flag. An owned model is deleted with the object. */
class IModeledObject
{
public:
    IModeledObject() = default;
    virtual ~IModeledObject();

    /** Components that look for their models in the tree they are given override this. */
    virtual void setModel (IDataModel* newModel);
    void setOwnedModel (IDataModel* newModel);

    IDataModel* getModel() const { return model; }

private:
    void attach (IDataModel* newModel, bool takeOwnership);

    IDataModel* model = nullptr;
    bool ownsModel = false;

    JUCE_DECLARE_NON_COPYABLE (IModeledObject)
};
