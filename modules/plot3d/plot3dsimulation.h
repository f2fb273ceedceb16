#pragma once
// The simulation of the PLOT3D module: results read from PLOT3D grid, Q and
// function files. Every chosen grid block becomes one block item (CBlock);
// the files are registered with the grid manager and read on first access.
// The settings name the files, so that a saved simulation reopens by
// reading them again.

#include "simulation/simulation.h"

#include <QStringList>
#include <QVector>
#include <functional>

class CItem;

// What the data dialog hands back: the chosen file sets, or nothing when the
// user cancelled.
struct SPlot3DDataChoice
{
    bool m_bAccepted = false;
    QVector<CDataPack> m_qGridFilePacks;
    QVector<CDataPack> m_qQFilePacks;
    QVector<CDataPack> m_qFunctionFilePacks;
    bool m_bReadTransient = true;
};

// What the data dialog starts with: the files a simulation already names.
struct SPlot3DDataRequest
{
    QStringList m_qGridFiles;
    QVector<qint64> m_qGridFileIndexList;
    QStringList m_qQFiles;
    QStringList m_qFunctionFiles;
    QVector<QStringList> m_qFunctionVariableNames;
    bool m_bReadTransient = true;
    QString m_sDisplayFile;
    QString m_sFieldViewRestartFile;
};

class CPlot3DSimulation : public ISimulation
{
public:
    static constexpr qint64 ModuleId = 1;

    // The chooser asked by ReadDataWithDialog; the data dialog (CPlot3DDialog) by default.
    // Tests install a scripted one. An empty function restores the dialog.
    using DataChooser = std::function<SPlot3DDataChoice(const SPlot3DDataRequest&)>;
    static void SetDataChooser(const DataChooser& fChooser);

    CPlot3DSimulation();
    ~CPlot3DSimulation() override;

    // Settings.
    void SetGridFile(const QString& sFile) { SetString("GridFile", sFile, QString()); }
    QString GetGridFile() const { return GetString("GridFile", QString()); }
    void SetGridFileList(const QStringList& qFiles) { SetStringList("GridFileList", qFiles, QStringList()); }
    QStringList GetGridFileList() const { return GetStringList("GridFileList", QStringList()); }
    void SetGridFileIndexList(const QVector<qint64>& qList) { SetIntVector("GridFileIndexList", qList, {}); }
    QVector<qint64> GetGridFileIndexList() const { return GetIntVector("GridFileIndexList", {}); }
    void SetQFile(const QString& sFile) { SetString("QFile", sFile, QString()); }
    QString GetQFile() const { return GetString("QFile", QString()); }
    void SetQFileList(const QStringList& qFiles) { SetStringList("QFileList", qFiles, QStringList()); }
    QStringList GetQFileList() const { return GetStringList("QFileList", QStringList()); }
    void SetFunctionFileList(const QStringList& qFiles) { SetStringList("FunctionFileList", qFiles, QStringList()); }
    QStringList GetFunctionFileList() const { return GetStringList("FunctionFileList", QStringList()); }
    void SetFunctionVariableNames(const QVector<QStringList>& qNames);
    QVector<QStringList> GetFunctionVariableNames() const;
    void SetAngleOfAttack(double dAngle) { SetDouble("AngleOfAttack", dAngle, 999999.0); }
    double GetAngleOfAttack() const { return GetDouble("AngleOfAttack", 0.0); }
    bool IsReadTransient() const { return GetBool("IsReadTransient", true); }

    // Items.
    qint64 CreateItem(qint64 nType, qint64 nParentId, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                      qint64 nInnerId) override;
    void ClearItems() override;
    // A block item for a block of a grid file; -1 when it cannot be made.
    qint64 AddBlockItem(const QString& sGridFile, qint64 nBlockIndex, const IVector3D& nDimensions);
    qint64 FindBlockItemIdByFileIndex(qint64 nBlockIndex) const;
    QVector<CItem*> GetBlockItems() const;
    static qint64 GetGridFileIndex(const CDataPack& qItem) { return qItem.GetInt("Grid.FileIndex", -1); }

    // Identity: which data the simulation shows.
    QByteArray GetIdentity() const override;
    bool MatchesIdentity(const QByteArray& qIdentity) const override;

    QIcon GetIcon() const override;
    double GetDisplayVersion() const override { return 1.0; }
    bool IsSelectHighlightEnabled() const override;
    bool IsPreviewHighlightEnabled() const override;
    bool IsUndoEnabled() const override { return false; }
    QString GetCloseWarning() override { return QString(); }

    // Data reading. ReadData checks every named file before it changes
    // anything; false, with the reason in GetLastError, when a file cannot be
    // read or the files do not belong together.
    bool ReadData(const CDataPack& qGrid, const CDataPack& qQ, const QVector<CDataPack>& qFunctions,
                  bool bReadTransient, bool bAppend);
    // Asks for the files and reads them; false when cancelled or failed (the
    // user has been told why).
    bool ReadDataWithDialog();
    bool LoadData() override;
    bool HasOwnDataLoad() const override { return true; }
    bool ReloadData();
    QString GetReadError() const { return m_sReadError; }

    QByteArray Serialize() const override;
    bool Deserialize(QByteArray& qData, double dVersion) override;

    QString GetFieldViewRestartFile() const { return m_sFieldViewRestartFile; }
    bool IsDisplayApplied() const { return m_bDisplayApplied; }

private:
    // Hands one solution of a block to the solution manager, under the
    // simulation's file variable of that name (made when missing).
    void RegisterSolution(qint64 nItemId, const QString& sVariable, const QString& sFile, qint64 nBlock,
                                  qint64 nVariableIndex, qint64 nTimeCode, const IVector3D& nDimensions);
    bool CheckFiles(const CDataPack& qGrid, const QStringList& qGridFiles, const QStringList& qQFiles,
                    const QVector<QStringList>& qFunctionFiles, const QVector<qint64>& qIndexes,
                    const QVector<IVector3D>& qDims);

    bool m_bDisplayApplied = false;
    QString m_sFieldViewRestartFile;
    QString m_sReadError;
};
