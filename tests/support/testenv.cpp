#include "support/testenv.h"

QString TestEnv::DataPath(const QString& sRelative)
{
    return QStringLiteral(ORVIK_TEST_DATA_DIR) + "/" + sRelative;
}
