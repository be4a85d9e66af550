#pragma once

namespace Engine {
class Field;
}

namespace Posting {

// Small field rules of the safety records and prescriptions.
namespace SafetyRecords {

// ActiveFlag of a prescription against the current date and time: started, and neither ended nor
// discontinued before now (a prescription whose EndDate is today is inactive during that day).
void prescriptionActiveFlag(Engine::Field &changed);

// The register warning of an incident left off the register, once: with incShowRegisterWarning
// the message of incRegisterMessage in an information box captioned "Warning". The pending mark
// is cleared in every case.
void showRegisterWarning(bool &pending);

} // namespace SafetyRecords

} // namespace Posting
