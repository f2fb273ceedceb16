#include "docks/rangefilterdialog.h"

#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "analysis/datasourcedialog.h"
#include "core/userprompt.h"
#include "ui_rangefilterdialog.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
// A cell as a finite number; false for empty or other text.
bool ReadRangeCell(const QTableWidgetItem* pCell, double& dValue)
{
    const QString sText = pCell ? pCell->text().trimmed() : QString();
    if (sText.isEmpty())
        return false;
    bool bOk = false;
    const double d = QLocale::c().toDouble(sText, &bOk);
    if (!bOk || !std::isfinite(d))
        return false;
    dValue = d;
    return true;
}
} // namespace

CRangeFilterDialog::CRangeFilterDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CRangeFilterDialog)
{
    m_pUi->setupUi(this);
}

CRangeFilterDialog::~CRangeFilterDialog()
{
    delete m_pUi;
}

void CRangeFilterDialog::SetDataFilter(int nFilterId)
{
    const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(nFilterId);
    if (!pFilter) {
        reject();
        return;
    }
    m_nFilterId = nFilterId;
    const QVector<qint64>& qIds = pFilter->GetRangeFilterIds();
    const QVector<QPointF>& qRanges = pFilter->GetRangeFilterRanges();
    m_qParameterIds = qIds;
    m_qRanges.clear();
    for (qint64 nId : qIds) {
        const int nAt = qIds.indexOf(nId);
        m_qRanges.append(nAt < qRanges.size() ? qRanges.at(nAt) : QPointF(1.0, 0.0));
    }
    RefreshTable();
}

void CRangeFilterDialog::RefreshTable()
{
    const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(m_nFilterId);
    QTableWidget* pTable = m_pUi->m_pRangeTable;
    pTable->clearContents();
    pTable->setRowCount(m_qParameterIds.size());
    for (int i = 0; i < m_qParameterIds.size(); ++i) {
        const qint64 nId = m_qParameterIds.at(i);
        auto* pName = new QTableWidgetItem(pFilter ? pFilter->GetColumnIcon(nId) : QIcon(),
                                           pFilter ? pFilter->GetColumnName(nId) : QString());
        pName->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        pTable->setItem(i, 0, pName);
        const QPointF qRange = m_qRanges.value(i);
        pTable->setItem(i, 1, new QTableWidgetItem(QString::number(qRange.x(), 'g', 6)));
        pTable->setItem(i, 2, new QTableWidgetItem(QString::number(qRange.y(), 'g', 6)));
    }
}

void CRangeFilterDialog::on_m_pAddB_clicked()
{
    const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(m_nFilterId);
    if (!pFilter)
        return;
    CDataSourceDialog qDialog(nullptr);
    qDialog.SetTitle("Add Range-Filter Parameter(s)");
    qDialog.setWindowIcon(QIcon(":/images/preferences.png"));
    const QList<qint64> qIds = pFilter->GetColumnIds();
    QStringList qNames;
    QList<QIcon> qIcons;
    for (qint64 nId : qIds) {
        qNames << pFilter->GetColumnName(nId);
        qIcons << pFilter->GetColumnIcon(nId);
    }
    qDialog.SetSources(qIds, qNames, qIcons, QStringList(), 0, -1, m_qParameterIds.toList());
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The filter may have gone while the chooser was open.
    pFilter = CDataFilterManager::Instance()->GetFilter(m_nFilterId);
    if (!pFilter)
        return;
    for (qint64 nId : qDialog.GetSelections().value(0)) {
        if (m_qParameterIds.contains(nId))
            continue;
        const QPair<double, double> qRange = pFilter->GetValueRange(nId, true);
        m_qParameterIds.append(nId);
        m_qRanges.append(QPointF(qRange.first, qRange.second));
    }
    RefreshTable();
}

void CRangeFilterDialog::on_m_pRemoveB_clicked()
{
    const QList<QTableWidgetItem*> qSelected = m_pUi->m_pRangeTable->selectedItems();
    if (qSelected.isEmpty())
        return;
    QSet<int> qRowSet;
    for (const QTableWidgetItem* pCell : qSelected)
        qRowSet.insert(pCell->row());
    QList<int> qRows = qRowSet.values();
    std::sort(qRows.begin(), qRows.end());
    for (int i = qRows.size() - 1; i >= 0; --i) {
        const int nRow = qRows.at(i);
        if (nRow >= 0 && nRow < m_qParameterIds.size()) {
            m_qParameterIds.remove(nRow);
            m_qRanges.remove(nRow);
        }
    }
    RefreshTable();
}

void CRangeFilterDialog::on_m_pOKB_clicked()
{
    const QTableWidget* pTable = m_pUi->m_pRangeTable;
    for (int i = 0; i < pTable->rowCount() && i < m_qRanges.size(); ++i) {
        double dMin = DBL_MAX;
        double dMax = -DBL_MAX;
        const bool bMin = ReadRangeCell(pTable->item(i, 1), dMin);
        const bool bMax = ReadRangeCell(pTable->item(i, 2), dMax);
        if (!bMin || !bMax || dMin > dMax) {
            const QTableWidgetItem* pName = pTable->item(i, 0);
            UserPrompt()->Critical("Invalid Range", QString("%1: %2").arg(pName ? pName->text() : QString(),
                                                                         "The entered range is not valid"));
            return;
        }
        m_qRanges[i] = QPointF(dMin, dMax);
    }
    accept();
}

void CRangeFilterDialog::on_m_pCancelB_clicked()
{
    reject();
}
