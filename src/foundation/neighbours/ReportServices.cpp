#include "ReportServices.h"

namespace ReportServices {

Values &values()
{
    static Values state;
    return state;
}

} // namespace ReportServices
