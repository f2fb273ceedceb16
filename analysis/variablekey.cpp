/*
 * Stores a column id together with its variable's key and turns the pair back into an id, going by
 * the key and not the number.
 */
#include "analysis/variablekey.h"

#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QDataStream>

QByteArray VariableKey::Encode(qint64 nColumnId)
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    const CVariableManager* pVariables = CVariableManager::Instance();
    const IVariable* pVariable =
        nColumnId >= 0 && pVariables->IndexOf(nColumnId) >= 0 ? pVariables->GetVariable(nColumnId) : nullptr;
    s << nColumnId << (pVariable ? pVariable->GetKey() : QByteArray());
    return qKey;
}

qint64 VariableKey::Decode(const QByteArray& qKey)
{
    QDataStream s(qKey);
    qint64 nColumnId = -1;
    QByteArray qVariableKey;
    s >> nColumnId >> qVariableKey;
    if (s.status() != QDataStream::Ok)
        return -1;
    // A stored 12 whose key now belongs to variable 30 gives 30; a stored -3 comes back as -3.
    return nColumnId >= 0 ? CVariableManager::Instance()->FindVariableIdByKey(qVariableKey) : nColumnId;
}
