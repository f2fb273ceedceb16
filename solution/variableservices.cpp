/*
 * Holds the one process-wide set of services, created on first use.
 */
#include "solution/variableservices.h"

SVariableServices& VariableServices()
{
    static SVariableServices s_sServices;
    return s_sServices;
}
