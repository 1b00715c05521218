#pragma once

#include "app/ICapturedTraceCache.h"
#include "app/IDataModel.h"

/** The model of one main window ("windowModel"): property 0 showTabBar (bool), the window's
    sound-level-meter model (its child) and its captured-trace cache. */
class IWindowModel : public IDataModel
{
public:
    enum PropertyId { showTabBar = 0 };

    /** The first child model (the sound-level-meter model), or null. */
    virtual IDataModel* getMeterModel() = 0;
    virtual ICapturedTraceCache& getCapturedTraceCache() = 0;
};
