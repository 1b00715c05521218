#pragma once

#include "../data/DataManagerFixture.h"

namespace vantor::test
{
/** The tab "Room" of two live spectra ("Left" on "In 1", "Right" on "In 2"), a transfer function
    ("TF", "In 3" against "In 4") and an average of the spectra ("Both"), on the device "Quad". */
inline void createRoomTab (CDataMgr& manager)
{
    ASSERT_NE (manager.createGroup ("Vantor", "Room", {}), nullptr);
    ASSERT_TRUE (manager.createMeasurement ("Room", 0, 4096, "Left", "Quad", "In 1", {}, {}));
    ASSERT_TRUE (manager.createMeasurement ("Room", 0, 4096, "Right", "Quad", "In 2", {}, {}));
    ASSERT_TRUE (manager.createMeasurement ("Room", 1, 4096, "TF", "Quad", "In 3", "Quad", "In 4"));
    ASSERT_TRUE (manager.createLiveAverage (0, "Room", "Both"));
}

/** A data manager with one tab "Room" of two live spectra ("Left", "Right"), a transfer
    function ("TF") and an average of the spectra ("Both"), on a four-input device "Quad". */
class ApiRoomTabTest : public DataManagerTest
{
protected:
    void SetUp() override
    {
        scan ({ deviceWithInputs ("Quad", 4) });
        manager().init();
        createRoomTab (manager());
    }
};
}
