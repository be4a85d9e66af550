#pragma once

namespace Engine {
class DataSet;
}

namespace CommonDataCalc {

// The contacts' '@' fields (company name, the business, home and mobile phones, the business
// and home addresses on one line), for the contact tables and the report screen's memory tables;
// each only where the dataset has it. Nothing while the program starts.
void TcomContactCalcFields(Engine::DataSet &contact);

} // namespace CommonDataCalc
