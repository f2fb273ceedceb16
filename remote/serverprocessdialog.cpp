#include "remote/serverprocessdialog.h"

#include "core/preferences.h"
#include "core/modaldialog.h"
#include "ui_serverprocessdialog.h"

#include <QSpinBox>
#include <QTableWidgetItem>

namespace {

constexpr int s_nServerProcessCountMax = 100000;

CServerProcessDialog::RunHook& ServerProcessDialogRunHook()
{
    static CServerProcessDialog::RunHook s_fHook;
    return s_fHook;
}

QVector<qint64> RemoteComputerIds()
{
    return CPreferences::Instance().GetPackKeyIds("Remote");
}

} // namespace

CServerProcessDialog::CServerProcessDialog(QWidget* pParent)
    : QDialog(pParent)
    , m_pUi(new Ui::CServerProcessDialog)
{
    m_pUi->setupUi(this);
    FillServerTable();
}

CServerProcessDialog::~CServerProcessDialog()
{
    delete m_pUi;
}

void CServerProcessDialog::SetRunHook(const RunHook& fHook)
{
    ServerProcessDialogRunHook() = fHook;
}

int CServerProcessDialog::Run()
{
    return ServerProcessDialogRunHook() ? ServerProcessDialogRunHook()(*this) : RunModalDialog(*this);
}

void CServerProcessDialog::FillServerTable()
{
    const QVector<qint64> qIds = RemoteComputerIds();
    QTableWidget* pTable = m_pUi->m_pServerTable;
    pTable->setRowCount(qIds.size());
    for (int i = 0; i < qIds.size(); ++i) {
        const QString sName = CPreferences::Instance().GetString(QString("Remote.%1.Name").arg(qIds[i]), QString());
        pTable->setItem(i, 0, new QTableWidgetItem(sName));
        auto* pSpin = new QSpinBox(pTable);
        pSpin->setRange(0, s_nServerProcessCountMax);
        pSpin->setSpecialValueText(tr("Not Used"));
        pSpin->setValue(0);
        pTable->setCellWidget(i, 1, pSpin);
    }
}

void CServerProcessDialog::SetProcessCounts(const QVector<qint64>& qServerIds, const QVector<qint64>& qCounts)
{
    const QVector<qint64> qIds = RemoteComputerIds();
    for (int i = 0; i < qServerIds.size(); ++i) {
        const int nRow = qIds.indexOf(qServerIds[i]);
        if (nRow < 0 || nRow >= m_pUi->m_pServerTable->rowCount())
            continue;
        auto* pSpin = qobject_cast<QSpinBox*>(m_pUi->m_pServerTable->cellWidget(nRow, 1));
        if (!pSpin)
            continue;
        // Bounded before the narrowing to the spin box's int.
        const qint64 nCount = i < qCounts.size() ? qCounts[i] : 0;
        pSpin->setValue(int(qBound<qint64>(0, nCount, s_nServerProcessCountMax)));
    }
}

void CServerProcessDialog::on_m_pOKB_clicked()
{
    const QVector<qint64> qIds = RemoteComputerIds();
    m_qServerIdList.clear();
    m_qProcessCountList.clear();
    const int nRows = qMin(int(qIds.size()), m_pUi->m_pServerTable->rowCount());
    for (int i = 0; i < nRows; ++i) {
        const auto* pSpin = qobject_cast<QSpinBox*>(m_pUi->m_pServerTable->cellWidget(i, 1));
        if (pSpin && pSpin->value() != 0) {
            m_qServerIdList << qIds[i];
            m_qProcessCountList << pSpin->value();
        }
    }
    accept();
}

void CServerProcessDialog::on_m_pCancelB_clicked()
{
    reject();
}
