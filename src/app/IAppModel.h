#pragma once

#include "app/IDataModel.h"

/** The application model: application-wide preferences, read and written by property id,
    and the application mode word. */
class IAppModel : public IDataModel
{
public:
    enum PropertyId
    {
        stopRunningMeasurementsOnTabChange = 0,   // bool
        colorSchemeName = 1,                      // text
        closeDeviceOnChange = 2,                  // bool
        useCommaAsDecimalMark = 3                 // bool
    };

    /** The address of the mode word, which window models read to choose their child model
        and trace cache (1: a sound-level meter model and a captured-trace cache). */
    virtual int* getModeWord() = 0;
};
