/*
 * Leaves the dataset open with current rows, whichever state it starts in.
 */
#include "DataSetShare.h"

#include "engine/DataSet.h"

namespace TovrinCommonShare {

void OpenOrRefresh(Engine::DataSet &dataSet)
{
    if (dataSet.isActive())
        dataSet.refresh();
    else
        dataSet.open();
}

} // namespace TovrinCommonShare
