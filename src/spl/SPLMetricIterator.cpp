/*
 * Steps one record through the single-bit metric ids, ending at the last.
 */
#include "spl/SPLMetricIterator.h"

bool SPLMetricIterator::next()
{
    const int id = metric.getId();
    if (id > SPLMetricId::last - 1)
        return false;
    metric.setId (id == 0 ? 1 : id * 2);
    return true;
}
