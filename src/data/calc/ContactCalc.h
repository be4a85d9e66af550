#pragma once

namespace Engine {
class DataSet;
}

namespace CommonDataCalc {

// The contacts' '@' fields (company name, phones, addresses), for the contact tables and the
// report screen's memory tables. Filled by the calculated-fields rules; until then it leaves the
// fields empty.
void TcomContactCalcFields(Engine::DataSet &contact);

} // namespace CommonDataCalc
