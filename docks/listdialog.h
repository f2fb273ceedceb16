#pragma once
// A modal chooser of rows of a short table (display files, zones, blocks of
// a grid file ...). The opener configures it, runs it with Run() and reads
// the chosen rows from m_qSelectedRowList. Run() goes through the prompt
// layer, so a scripted prompt answers it and batch mode cancels it; a test
// can also answer every list dialog through SetRunHook.

#include "core/geometry.h"

#include <QDialog>
#include <QStringList>
#include <QVector>
#include <functional>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class CListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CListDialog(QWidget* pParent = nullptr);

    // Replaces the modal run of every list dialog (tests); an empty
    // function restores it.
    using RunHook = std::function<int(CListDialog&)>;
    static void SetRunHook(const RunHook& fHook);
    int Run();

    void SetSelectionMode(int nMode);
    void SetColumnCount(int nCount);
    void SetHeaderLabel(const QString& sLabel);
    void SetHeaderLabels(const QStringList& qLabels);
    void SetCancelText(const QString& sText);
    void SetFilterVisible(bool bVisible, Qt::CaseSensitivity eCase);
    void SetColumnTexts(const QStringList& qTexts, int nColumn, bool bNoDisplayRow);
    // Puts the current entry first in both lists (adding it when missing)
    // and shows it bold; the lists are reordered in place.
    void SetItems(QStringList& qToolTips, QStringList& qTexts, const QString& sCurrent);
    void SetColumnItems(const QVector<QTableWidgetItem*>& qItems, int nColumn);
    void SetSelectedRows(const QVector<qint64>& qRows);
    void AddCheckBox(const QString& sCaption, bool bChecked);
    bool IsCheckBoxChecked() const;
    QTableWidget* GetTable() const { return m_pTable; }
    QLineEdit* GetFilterEdit() const { return m_pFilterE; }

    QVector<qint64> m_qSelectedRowList;

public slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pFilterE_textChanged(const QString& sFilter);

private:
    QGridLayout* m_pLayout = nullptr;
    QLineEdit* m_pFilterE = nullptr;
    QTableWidget* m_pTable = nullptr;
    QPushButton* m_pOKB = nullptr;
    QPushButton* m_pCancelB = nullptr;
    QCheckBox* m_pCheckBox = nullptr;
    Qt::CaseSensitivity m_eCaseSensitivity = Qt::CaseInsensitive;
};

// Dimensions that differ from 1 (101 x 23 x 1 is two-dimensional).
int GetDimensionality(const IVector3D& nDimensions);
// One block of a grid file whose dimensions equal the wanted ones ((0, 0, 0)
// takes any); -1 for none, a cancel or an unreadable file.
qint64 SelectZoneGrid(const QString& sFile, const IVector3D& nWanted);
// The blocks to import from a grid file, all offered and pre-selected; empty
// for a cancel, an unreadable file or blocks of mixed dimensionality.
QVector<qint64> SelectGridFromFile(const QString& sFile);
