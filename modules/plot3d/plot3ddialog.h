#pragma once
// The "Simulation Files" dialog of a PLOT3D simulation: file sets (a grid
// file with its chosen blocks and an optional Q file), function files with
// their variable names, and optionally a restart set of the other viewer or
// a display file to apply. Files are checked when chosen and again on OK.
// The open-file choosers and the modal run can be answered by tests.

#include "core/datapack.h"
#include "modules/plot3d/fieldviewrestartimporter.h"
#include "modules/plot3d/plot3dsimulation.h"

#include <QDialog>
#include <QPoint>
#include <QVector>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CPlot3DDialog : public QDialog
{
    Q_OBJECT
public:
    // (caption, start folder, filter) -> chosen file, empty for none.
    using FileChooser = std::function<QString(const QString&, const QString&, const QString&)>;
    static void SetFileChooser(const FileChooser& fChooser);
    using RunHook = std::function<int(CPlot3DDialog&)>;
    static void SetRunHook(const RunHook& fHook);
    // The chooser that ReadDataWithDialog asks by default: this dialog.
    static SPlot3DDataChoice Choose(const SPlot3DDataRequest& sRequest);

    explicit CPlot3DDialog(QWidget* pParent = nullptr);
    ~CPlot3DDialog() override;

    int Run();
    void SetFiles(const QStringList& qGridFiles, const QVector<qint64>& qBlocks, const QStringList& qQFiles,
                  const QStringList& qFunctionFiles, const QVector<QStringList>& qNames, bool bReadTransient);
    void SetFileSet(const QString& sGridFile, const QVector<qint64>& qBlocks, const QString& sQFile,
                    const QStringList& qFunctionFiles, const QVector<QStringList>& qNames, bool bReadTransient);
    void ShowAppliedFiles(const QString& sDisplayFile, const QString& sRestartFile);
    CDataPack GetGridFileInfo() const;
    CDataPack GetQFileInfo() const;
    // The row text of a pack in its role (0 grid, 1 Q, 2 function).
    static QString RowText(const CDataPack& qPack, int nRole);
    bool IsNoDataRead() const;
    QCheckBox* GetTransientCheckBox() const { return m_pTransientCB; }

    QVector<CDataPack> m_qGridFilePacks;
    QVector<CDataPack> m_qQFilePacks;
    QVector<qint64> m_qSetIds;
    QVector<CDataPack> m_qFunctionFilePacks;
    QVector<qint64> m_qFunctionIds;
    bool m_bReadTransient = false;
    bool m_bFieldViewRestartLoaded = false;
    CFieldViewRestartImporter m_qFieldViewRestart;
    QCheckBox* m_pNoDataReadCB = nullptr;
    QString m_sDisplayFile;
    QString m_sFieldViewRestartFile;

public slots:
    void SlotPushButtonClicked(QPoint qId, qint64 nButton);
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    QString ChooseFile(const QString& sCaption, const QString& sFilter);
    QTreeWidgetItem* AddRow(QTreeWidgetItem* pParent, const QPoint& qId, const QString& sLabel, bool bBold,
                            bool bEdit, const QString& sText, const QStringList& qButtons);
    QLineEdit* RowEdit(const QPoint& qId) const;
    void RebuildRows();
    void UpdateTransient();
    CDataPack GridPack(const QString& sFile) const;
    void AddOrReplaceSet(int nIndex);
    void ChooseQFile(int nIndex);
    void AddOrReplaceFunction(int nIndex);
    void ChooseRestart();
    void ChooseDisplayFile();

    QTreeWidget* m_pTreeWidget = nullptr;
    QCheckBox* m_pTransientCB = nullptr;
    QPushButton* m_pOKB = nullptr;
    QPushButton* m_pCancelB = nullptr;
    QTreeWidgetItem* m_pFilesRow = nullptr;
    QMap<QString, QLineEdit*> m_qEdits; // by "kind,index"
};
