// The Tirsa side of result loading: analyses, reloads, later steps and CGNS
// imports are the shared ones of the unstructured simulations; results are
// named after their folder or file with "-Tirsa".
#include "modules/tirsa/tirsasimulation.h"

QString CTirsaSimulation::GetResultsNameSuffix() const
{
    return QStringLiteral("-Tirsa");
}
