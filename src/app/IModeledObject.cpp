/*
 * Holds a model pointer plus a flag deciding whether this object deletes it.
 */
#include "app/IModeledObject.h"

IModeledObject::~IModeledObject()
{
    if (ownsModel)
        delete model;
}

void IModeledObject::setModel (IDataModel* newModel)      { attach (newModel, false); }
void IModeledObject::setOwnedModel (IDataModel* newModel) { attach (newModel, true); }

void IModeledObject::attach (IDataModel* newModel, bool takeOwnership)
{
    // Without the comparison, re-attaching an owned model would store a deleted pointer.
    if (newModel != model && ownsModel)
        delete model;

    model = newModel;
    ownsModel = takeOwnership;
}
