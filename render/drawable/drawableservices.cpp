#include "render/drawable/drawableservices.h"

#include <atomic>

namespace {
std::atomic<quint64> g_nHighlightEpoch{1};
} // namespace

quint64 HighlightEpoch()
{
    return g_nHighlightEpoch.load(std::memory_order_relaxed);
}

void NoteHighlightChange()
{
    g_nHighlightEpoch.fetch_add(1, std::memory_order_relaxed);
}

SDrawableServices& DrawableServices()
{
    static SDrawableServices s_qServices;
    return s_qServices;
}

namespace {

QStringList& MissingVariables()
{
    static QStringList s_qNames;
    return s_qNames;
}

} // namespace

qint64 SDrawableServices::ResolveVariableKey(const QByteArray& qKey) const
{
    const qint64 nId = FindVariableIdByKey(qKey);
    if (nId == -1 && !qKey.isEmpty()) {
        const QString sName = m_fnVariableNameOfKey ? m_fnVariableNameOfKey(qKey) : QString();
        // A key that does not even give its name is named as what it is.
        NoteMissingVariable(sName.isEmpty() ? QStringLiteral("(a damaged variable key)") : sName);
    }
    return nId;
}

qint64 SDrawableServices::ResolveVariableName(qint64 nSimulationId, const QString& sName) const
{
    if (sName.isEmpty())
        return -1;
    for (int nIndex = 0; nIndex <= 2; ++nIndex) {
        const qint64 nId = FindVariableId(nSimulationId, sName, nIndex);
        if (nId != -1)
            return nId;
    }
    NoteMissingVariable(sName);
    return -1;
}

void NoteMissingVariable(const QString& sName)
{
    if (!MissingVariables().contains(sName))
        MissingVariables().append(sName);
}

QStringList TakeMissingVariables()
{
    QStringList qNames;
    qNames.swap(MissingVariables());
    return qNames;
}
