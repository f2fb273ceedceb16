// The "--uns" and "--bc" sections an unstructured block writes into the
// Tirsa input file: the worked example byte for byte, the keyword and option
// rules of a boundary condition, the block lines, the scoped output lines,
// and the refusal of names and paths that would carry a line break into the
// file (with boundary names read from a CGNS file).
#include "core/inputtext.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "grid/unstructuredgrid.h"
#include "modules/tirsa/tirsasimulation.h"
#include "modules/tirsa/tirsasolver.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "solution/solutionmanager.h"
#include "support/cgnsfixture.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cmath>

namespace {

// The view id that init() hands to AddSimulation().
const qint64 s_nView = 1;

// Runs WriteUnsSection() into a string and returns the text, BC sections included. The stream's
// status matters because a refused block also gives an empty string; WriteFailed in pStatus is
// what tells a refusal apart.
QString Sections(const CUnsBlock* pBlock, QTextStream::Status* pStatus = nullptr)
{
    QString s;
    QTextStream qStream(&s);
    pBlock->WriteUnsSection(qStream);
    qStream.flush();
    if (pStatus)
        *pStatus = qStream.status();
    return s;
}

// Same as Sections() for a single BC. nIndex is the number AddBC() returned, which starts at 1.
// The text ends after the BC's last option, without the blank line that follows a BC section in
// the whole block's text.
QString BCSection(const CUnsBlock* pBlock, qint64 nIndex, QTextStream::Status* pStatus = nullptr)
{
    QString s;
    QTextStream qStream(&s);
    pBlock->WriteBCSection(nIndex, qStream);
    qStream.flush();
    if (pStatus)
        *pStatus = qStream.status();
    return s;
}

// The start of a written block, up to the "--uns" keyword. The two leading line breaks belong to
// the expected text, so comparisons built on this constant are exact from the first character.
const QString s_sBanner = "\n\n!%%%%%!\n! UNS !\n!%%%%%!\n--uns\n";

// Stores two parallel lists under an output, table or log entry: parameter i takes scope i, and
// the scopes are flattened into one integer list. Passing fewer scopes than parameters is allowed
// here; scopedOutputLines() uses that for a parameter without a scope.
void SetScopes(CDataPack& qSolver, const QString& sEntry, const QStringList& qParameters,
               const QVector<IVector3D>& qScopes)
{
    qSolver.SetStringList(sEntry + ".ParameterList", qParameters, QStringList());
    qSolver.SetIntVector(sEntry + ".ScopeInfoList", qSolver.FlattenIVector3DList(qScopes), QVector<qint64>());
}

} // namespace

// Each test function, and each data row, runs on its own simulation made by init() and discarded
// by cleanup(), so a flow regime, wall function or output entry set in one does not reach the
// next.
class TestUnsBlockSections : public QObject
{
    Q_OBJECT

    CTirsaSimulation* m_pSimulation = nullptr;
    // The id AddSimulation() gave; cleanup() discards by this id instead of deleting m_pSimulation
    // itself.
    qint64 m_nSimulationId = -1;

    // Adds a block to the current simulation, with its name in column 0 and its grid path as a
    // plain setting. No grid is read here, so most tests pass paths that need not exist;
    // lineBreaksAreRefused() calls LoadGrid() itself.
    CUnsBlock* NewBlock(const QString& sName, const QString& sGrid)
    {
        const qint64 nId = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        auto* pBlock = dynamic_cast<CUnsBlock*>(m_pSimulation->FindItem(nId, -1));
        pBlock->SetText(0, sName);
        pBlock->SetString("Grid.AbsoluteFileName", sGrid, QString());
        return pBlock;
    }

private slots:
    void initTestCase()
    {
        CGridManager::Instance();
        CSolutionManager::Instance();
    }

    void init()
    {
        m_pSimulation = new CTirsaSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nView);
    }

    void cleanup()
    {
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        // Objects released with deleteLater() wait for a DeferredDelete event. Sending those
        // events here destroys them before the next init().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Four BCs cover the main branches at once: an inlet with Mach and Alpha, a wall with its
    // distance option, an outflow whose sub-type 12 gives an outlet with a mass flow, and "other",
    // whose type 4 with the default sub-type writes no section.
    void workedExample()
    {
        auto* pBlock = NewBlock("mesh", "/home/u/run dir/mesh.inp");
        pBlock->SetScale(0.001);
        const qint64 nInlet = pBlock->AddBC("inlet", 1, false);
        pBlock->SetDouble("BC.1.Parameter.Mach", 0.8, 999999);
        pBlock->SetDouble("BC.1.Parameter.Alpha", 2, 999999);
        const qint64 nWall = pBlock->AddBC("wall", 0, false);
        pBlock->SetInt("BC.2.IsDistance", 1, 2);
        const qint64 nOutflow = pBlock->AddBC("outflow", 1, false);
        pBlock->SetInt("BC.3.BCSubType", 12, 1);
        pBlock->SetDouble("BC.3.Parameter.MassFlowRate", 1.5, 999999);
        pBlock->AddBC("other", 4, false);
        // The "BC.1." to "BC.3." keys above are written out by hand, so they reach the intended
        // BCs if AddBC() numbers from 1 in call order.
        QCOMPARE(QVector<qint64>({nInlet, nWall, nOutflow}), (QVector<qint64>{1, 2, 3}));
        // Under regime 2 the wall function picks the wall's keyword; 0 gives noslip.wall.
        m_pSimulation->GetSolver().SetInt("Physical.FlowRegime", 2, 2);
        m_pSimulation->GetSolver().SetInt("Turb.WallFunction", 0, 0);

        QFile qGolden(TestEnv::DataPath("unsblock/worked-example.txt"));
        QVERIFY(qGolden.open(QIODevice::ReadOnly));
        // Starts at a value other than Ok, so the check below also proves that the status was
        // filled in.
        QTextStream::Status eStatus = QTextStream::ReadPastEnd;
        QCOMPARE(Sections(pBlock, &eStatus).toUtf8(), qGolden.readAll());
        QCOMPARE(eStatus, QTextStream::Ok);
    }

    // One BC of the given type and sub-type under a flow regime and wall
    // function, with "IsDistance" (-1: absent), "FlowConditionEntry" (NaN:
    // absent) and parameters "Name=value;...".
    void bcKeywordsAndOptions_data()
    {
        QTest::addColumn<int>("nType");
        QTest::addColumn<int>("nSubType");
        QTest::addColumn<int>("nRegime");
        QTest::addColumn<int>("nWallFunction");
        QTest::addColumn<int>("nDistance");
        QTest::addColumn<double>("dEntry");
        QTest::addColumn<QString>("sParameters");
        QTest::addColumn<QString>("sExpected"); // after "--bc\n\t-name b\n"; "-" for no section
        const double N = std::nan("");
        // Sub-type 1 lets the solver settings choose the wall: regime 0 gives impermeable.wall and
        // regime 1 noslip.wall, even with wall function 2. Under regimes 2 and 7 the wall function
        // decides: 0 noslip, 1 Nichols, 2 automatic.
        QTest::newRow("wall, inviscid") << 0 << 1 << 0 << 0 << -1 << N << "" << "\t-type impermeable.wall\n";
        QTest::newRow("wall, viscous") << 0 << 1 << 1 << 2 << -1 << N << "" << "\t-type noslip.wall\n";
        QTest::newRow("wall, turbulent, none") << 0 << 1 << 2 << 0 << -1 << N << "" << "\t-type noslip.wall\n";
        QTest::newRow("wall, turbulent, Nichols") << 0 << 1 << 2 << 1 << -1 << N << "" << "\t-type nichols.wall.function\n";
        QTest::newRow("wall, turbulent, automatic")
            << 0 << 1 << 7 << 2 << -1 << N << "" << "\t-type automatic.wall.function\n";
        // A wall function without a keyword drops the whole section, not just its "-type" line.
        QTest::newRow("wall function outside the list") << 0 << 1 << 2 << 3 << -1 << N << "" << "-";
        // Sub-type 4 follows the wall function whatever the regime, here 0; sub-type 2 stays
        // impermeable even under regime 2.
        QTest::newRow("wall, explicit wall function") << 0 << 4 << 0 << 1 << -1 << N << "" << "\t-type nichols.wall.function\n";
        QTest::newRow("wall, explicit impermeable") << 0 << 2 << 2 << 1 << -1 << N << "" << "\t-type impermeable.wall\n";
        QTest::newRow("symmetry") << 2 << 7 << 2 << 0 << -1 << N << "" << "\t-type symmetry\n";
        // Sub-type 4 overrides the type: a symmetry BC with wall function 2 becomes
        // automatic.wall.function, while sub-type 7 above leaves it symmetry.
        QTest::newRow("symmetry with sub-type 4") << 2 << 4 << 2 << 2 << -1 << N << "" << "\t-type automatic.wall.function\n";
        QTest::newRow("2d") << 3 << 1 << 2 << 0 << -1 << N << "" << "\t-type 2d\n";
        QTest::newRow("farfield default") << 1 << 1 << 2 << 0 << -1 << N << "" << "\t-type riemann\n";
        // Numbers keep six significant digits, so 1234567 becomes 1.23457e+06. The blank before
        // the line break is part of the expected line.
        QTest::newRow("outlet with mass flow")
            << 1 << 12 << 2 << 0 << -1 << N << "MassFlowRate=1234567" << "\t-type outlet\n\t-mass.flow 1.23457e+06 \n";
        QTest::newRow("outlet without mass flow") << 1 << 12 << 2 << 0 << -1 << N << "" << "\t-type outlet\n";
        QTest::newRow("inlet ignores mass flow") << 1 << 13 << 2 << 0 << -1 << N << "MassFlowRate=2" << "\t-type inlet\n";
        QTest::newRow("no type, default") << 4 << 1 << 2 << 0 << -1 << N << "" << "-";
        // Type 4 writes nothing with sub-type 1, yet sub-type 16 gives it a section, so the type
        // alone does not tell whether a BC is written.
        QTest::newRow("no type, stagnation inlet") << 4 << 16 << 2 << 0 << -1 << N << "" << "\t-type Stagnation-Inlet\n";
        QTest::newRow("sub-type outside the table") << 1 << 17 << 2 << 0 << -1 << N << "" << "-";
        QTest::newRow("type outside the table") << -1 << 1 << 2 << 0 << -1 << N << "" << "-";
        // For a wall, 0 writes -no.wall.distance, 2 writes nothing, and other values such as 1 and
        // 5 write -wall.distance. The farfield row below shows that the setting is ignored there.
        QTest::newRow("distance no") << 0 << 1 << 0 << 0 << 0 << N << "" << "\t-type impermeable.wall\n\t-no.wall.distance\n";
        QTest::newRow("distance yes") << 0 << 1 << 0 << 0 << 1 << N << "" << "\t-type impermeable.wall\n\t-wall.distance\n";
        QTest::newRow("distance default") << 0 << 1 << 0 << 0 << 2 << N << "" << "\t-type impermeable.wall\n";
        QTest::newRow("distance other value") << 0 << 1 << 0 << 0 << 5 << N << "" << "\t-type impermeable.wall\n\t-wall.distance\n";
        QTest::newRow("distance on a farfield") << 1 << 1 << 0 << 0 << 0 << N << "" << "\t-type riemann\n";
        // FlowConditionEntry selects which parameters are written. When it is absent the Mach set
        // applies, so the stored Velocity is left out.
        QTest::newRow("entry absent: Mach set")
            << 1 << 1 << 2 << 0 << -1 << N << "Mach=0.8;Alpha=2;Beta=-0.5;Velocity=9"
            << "\t-type riemann\n\t-mach 0.8\n\t-alpha 2\n\t-beta -0.5\n";
        // The entry is cut toward zero: 2.5 counts as 2 and selects the velocity set, where
        // rounding up would give the components of 3. Likewise -0.5 below counts as 0, the Mach
        // set.
        QTest::newRow("entry 2.5: velocity set")
            << 1 << 1 << 2 << 0 << -1 << 2.5 << "Velocity=10;Alpha=1;Mach=0.5"
            << "\t-type riemann\n\t-velocity.magnitude 10\n\t-alpha 1\n";
        QTest::newRow("entry -0.5: Mach set") << 1 << 1 << 2 << 0 << -1 << -0.5 << "Mach=0.3;Velocity=10"
                                               << "\t-type riemann\n\t-mach 0.3\n";
        // The values straddle the switch to exponent form: 0.0001 stays as it is, 0.00001 becomes
        // 1e-05.
        QTest::newRow("entry 3: components") << 1 << 1 << 2 << 0 << -1 << 3.0 << "Vx=1;Vy=0.0001;Vz=0.00001;Mach=2"
                                              << "\t-type riemann\n\t-u 1\n\t-v 0.0001\n\t-w 1e-05\n";
        QTest::newRow("entry 4: nothing") << 1 << 1 << 2 << 0 << -1 << 4.0 << "Mach=0.3;Vx=1" << "\t-type riemann\n";
        // 999999 marks a parameter as not set, so a stored 999999 writes no -mach line while Alpha
        // still appears.
        QTest::newRow("parameter at 999999") << 1 << 1 << 2 << 0 << -1 << N << "Mach=999999;Alpha=2"
                                              << "\t-type riemann\n\t-alpha 2\n";
    }

    void bcKeywordsAndOptions()
    {
        QFETCH(int, nType);
        QFETCH(int, nSubType);
        QFETCH(int, nRegime);
        QFETCH(int, nWallFunction);
        QFETCH(int, nDistance);
        QFETCH(double, dEntry);
        QFETCH(QString, sParameters);
        QFETCH(QString, sExpected);
        m_pSimulation->GetSolver().SetInt("Physical.FlowRegime", nRegime, 2);
        m_pSimulation->GetSolver().SetInt("Turb.WallFunction", nWallFunction, 0);
        auto* pBlock = NewBlock("blk", "/g/blk.inp");
        const qint64 nIndex = pBlock->AddBC("b", nType, false);
        pBlock->SetInt(QString("BC.%1.BCSubType").arg(nIndex), nSubType, 1);
        if (nDistance >= 0)
            pBlock->SetInt(QString("BC.%1.IsDistance").arg(nIndex), nDistance, 2);
        if (!std::isnan(dEntry))
            pBlock->SetDouble(QString("BC.%1.Parameter.FlowConditionEntry").arg(nIndex), dEntry, 999999);
        // Skipping empty parts matters for rows without parameters: splitting an empty string
        // would otherwise give one empty pair, and q[1] would not exist.
        for (const QString& sPair : sParameters.split(';', Qt::SkipEmptyParts)) {
            const QStringList q = sPair.split('=');
            // Stored without a default, so that 999999 itself is stored too.
            pBlock->SetDouble(QString("BC.%1.Parameter.%2").arg(nIndex).arg(q[0]), q[1].toDouble(), -1.0);
        }
        // The comparison covers the whole text, so an extra option or another order of options
        // fails as well.
        QCOMPARE(BCSection(pBlock, nIndex), sExpected == "-" ? QString() : "--bc\n\t-name b\n" + sExpected);
    }

    void blockLines()
    {
        auto* pBlock = NewBlock("mesh", "/data/two  blanks/mesh.inp");
        // No BC: the "--uns" section alone; no scale line for 999999.
        QCOMPARE(Sections(pBlock), s_sBanner + "\t-name mesh\n\t-prefix.starcd /data/two??blanks/mesh\n");
        pBlock->SetScale(2);
        // The single scale factor is written once per axis.
        QCOMPARE(Sections(pBlock), s_sBanner + "\t-name mesh\n\t-prefix.starcd /data/two??blanks/mesh\n"
                                               "\t-scale 2 2 2\n");
        // NaN is not the 999999 marker, so it still writes a scale line. The expected text comes
        // from FormatInputNumber() to avoid fixing the spelling of NaN here.
        pBlock->SetScale(std::nan(""));
        QVERIFY(Sections(pBlock).endsWith("\t-scale " + FormatInputNumber(std::nan("")) + ' ' +
                                          FormatInputNumber(std::nan("")) + ' ' + FormatInputNumber(std::nan("")) +
                                          "\n"));
        pBlock->SetScale(999999);

        // A remote run takes the remote path, even an empty one.
        m_pSimulation->SetBool("Run.IsRemoteServer", true, false);
        // An empty remote path resolves to the current folder, whose blanks are replaced too.
        QCOMPARE(Sections(pBlock),
                 s_sBanner + "\t-name mesh\n\t-prefix.starcd " + QDir::currentPath().replace(' ', '?') + "/mesh\n");
        pBlock->SetString("Grid.RemoteFileName", "/scratch/my run/grid.vrt", QString());
        // The folder comes from the remote path but the last part is the block's name: "grid.vrt"
        // ends up as "mesh".
        QCOMPARE(Sections(pBlock), s_sBanner + "\t-name mesh\n\t-prefix.starcd /scratch/my?run/mesh\n");

        // A block outside any simulation writes nothing.
        CUnsBlock qLoose;
        qLoose.AddBC("wall", 0, false);
        QCOMPARE(Sections(&qLoose), QString());
        QCOMPARE(BCSection(&qLoose, 1), QString());
    }

    // A scope reads (place, block id, BC index). Place 0 puts the line in the block's own section,
    // 1 in BC sections, and 3 in neither. So (1, nBlock, 2) reaches "second" alone, and (1,
    // nBlock, 999999) reaches both BCs.
    void scopedOutputLines()
    {
        auto* pBlock = NewBlock("mesh", "/g/mesh.inp");
        const qint64 nBlock = pBlock->GetId();
        pBlock->AddBC("first", 1, false);
        pBlock->AddBC("second", 1, false);
        // As a block id or BC index in a scope, this value matches any.
        const qint64 A = 999999;
        CTirsaSolver& qSolver = m_pSimulation->GetSolver();
        qSolver.SetString("Output.0.Name", "flow", "NONAME");
        SetScopes(qSolver, "Output.0", {"p", "mach", "cp", "orphan"},
                  {IVector3D(3, A, A), IVector3D(0, nBlock, A), IVector3D(1, nBlock, 2)});
        // Gives entry 4 a key but no Name, so its line falls back to NONAME. The jump from 0 to 4
        // shows that entry numbers need not be consecutive.
        qSolver.SetString("Output.4.Junk", "Junk", QString());
        SetScopes(qSolver, "Output.4", {"yplus"}, {IVector3D(1, A, 2)});
        qSolver.SetString("Table.0.Name", "tab", "NONAME");
        SetScopes(qSolver, "Table.0", {"x"}, {IVector3D(1, nBlock, A)});
        qSolver.SetString("Log.0.Name", "conv", "NONAME");
        // "res" matches any block; "other" is scoped to a different block id and must not appear.
        SetScopes(qSolver, "Log.0", {"res", "other"}, {IVector3D(0, A, A), IVector3D(0, nBlock + 1, A)});

        // "p" (place 3) and "orphan" (no scope) are absent from the whole text. Within a section
        // the plot lines come before the log or table lines.
        QCOMPARE(Sections(pBlock),
                 s_sBanner + "\t-name mesh\n\t-prefix.starcd /g/mesh\n"
                             "\t-plot flow mach\n"
                             "\t-log conv res\n\n"
                             "--bc\n\t-name first\n\t-type riemann\n"
                             "\t-table tab x\n\n"
                             "--bc\n\t-name second\n\t-type riemann\n"
                             "\t-plot flow cp\n"
                             "\t-plot NONAME yplus\n"
                             "\t-table tab x\n\n");
    }

    // A boundary name from a CGNS file that holds a line break: nothing of
    // the block is written, the stream reports the failure and the block
    // says which BC it is.
    void lineBreaksAreRefused()
    {
        QTemporaryDir qDir;
        const QString sGrid = qDir.filePath("mesh.cgns");
        CgnsFixture::SZone sZone = CgnsFixture::HexBlock(2, 2, 2);
        CgnsFixture::SSection sFaces;
        sFaces.m_sName = "Faces";
        sFaces.m_nType = 7; // QUAD_4
        // Eight node numbers make two four-node faces. They are elements 2 and 3, after the
        // block's single cell, and each BC below takes one of them.
        sFaces.m_qConnectivity = {1, 3, 4, 2, 5, 6, 8, 7};
        sFaces.m_nStart = 2;
        sFaces.m_nEnd = 3;
        sZone.m_qSections << sFaces;
        sZone.m_qBocos << CgnsFixture::SBoco{"wall", 2, 2} << CgnsFixture::SBoco{"in\nlet", 3, 3};
        CgnsFixture::SBase sBase;
        sBase.m_qZones << sZone;
        QString sError;
        QVERIFY2(CgnsFixture::Write(sGrid, {sBase}, &sError), qPrintable(sError));

        auto* pBlock = NewBlock("mesh", sGrid);
        pBlock->LoadGrid();
        IGrid* pGrid = CGridManager::Instance()->getGrid(m_nSimulationId, pBlock->GetId(), -1, -1.0);
        QVERIFY(pGrid);
        // The names are kept in a list of their own, so they remain usable after Dispose() gives
        // the grid back.
        const QStringList qNames = pGrid->GetPatchNames();
        pGrid->Dispose();
        QCOMPARE(qNames.size(), 2);
        QVERIFY(qNames.contains("in\nlet"));
        for (const QString& sName : qNames)
            pBlock->AddBC(sName, 0, false);
        // The order of the patches is not assumed. The loop above added the BCs in list order to a
        // block that had none, so list position 0 is BC 1.
        const qint64 nBad = qNames.indexOf("in\nlet") + 1;

        QTextStream::Status eStatus = QTextStream::Ok;
        // The other BC, "wall", has a harmless name, but one bad name holds back the whole block,
        // banner included.
        QCOMPARE(Sections(pBlock, &eStatus), QString());
        QCOMPARE(eStatus, QTextStream::WriteFailed);
        QCOMPARE(BCSection(pBlock, nBad, &eStatus), QString());
        QCOMPARE(eStatus, QTextStream::WriteFailed);
        QString sWhere;
        QVERIFY(pBlock->FindUnsafeInputText(sWhere));
        QCOMPARE(sWhere, QString("the name of boundary condition %1 of block \"mesh\"").arg(nBad));

        // A BC that writes no section cannot carry its name into the file.
        pBlock->SetBCType(nBad, 4);
        QVERIFY(!pBlock->FindUnsafeInputText(sWhere));
        QVERIFY(Sections(pBlock, &eStatus).startsWith(s_sBanner));
        QCOMPARE(eStatus, QTextStream::Ok);

        // The block's name, and the grid path that the run uses.
        pBlock->SetText(0, QString("me\u2028sh"));
        // U+2028, the Unicode line separator, counts as a line break just as "\n" does.
        QVERIFY(pBlock->FindUnsafeInputText(sWhere));
        // The block is identified by its id here, since its name is the text at fault; the other
        // messages quote the name.
        QCOMPARE(sWhere, QString("the name of block %1").arg(pBlock->GetId()));
        QCOMPARE(Sections(pBlock, &eStatus), QString());
        pBlock->SetText(0, "mesh");
        pBlock->SetString("Grid.RemoteFileName", "/remote/a\rb/mesh.vrt", QString());
        // The bad remote path is stored but not in use: a local run takes Grid.AbsoluteFileName.
        // Switching to a remote run below is enough to have it refused, this time for a lone "\r".
        QVERIFY(!pBlock->FindUnsafeInputText(sWhere));
        m_pSimulation->SetBool("Run.IsRemoteServer", true, false);
        QVERIFY(pBlock->FindUnsafeInputText(sWhere));
        QCOMPARE(sWhere, QString("the grid path of block \"mesh\""));
        QCOMPARE(Sections(pBlock, &eStatus), QString());
        QCOMPARE(eStatus, QTextStream::WriteFailed);
    }
};

// Supplies main(). The moc file is included after it because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_MAIN(TestUnsBlockSections)
#include "tst_unsblocksections.moc"
