#pragma once

namespace Engine {
class DataSet;
}

namespace TovrinCommonShare {

// Refreshes an open dataset, opens a closed one.
void OpenOrRefresh(Engine::DataSet &dataSet);

} // namespace TovrinCommonShare
