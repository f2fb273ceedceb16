// Restart sets of the other viewer: recognising the data file, reading each
// file kind of the set, refusing damaged sets, and resolving seeds against
// grid files that gfortran writes in either byte order.

#include "grid/gridmanager.h"
#include "modules/plot3d/fieldviewrestartimporter.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One block of 5 x 2 x 2 points with x = i, y = 10 j, z = 100 k (from 0).
const char* const s_szGenerator = R"(
program gen
  implicit none
  integer :: i, j, k
  real :: x(5, 2, 2), y(5, 2, 2), z(5, 2, 2)
  do k = 1, 2
    do j = 1, 2
      do i = 1, 5
        x(i, j, k) = i - 1; y(i, j, k) = 10 * (j - 1); z(i, j, k) = 100 * (k - 1)
      end do
    end do
  end do
  open(10, file='grid.xyz', form='unformatted', access='sequential')
  write(10) 1
  write(10) 5, 2, 2
  write(10) x, y, z
  close(10)
end program
)";


} // namespace

// The temporary directory is shared by the test functions and lives as long as this object. Files
// of one test are still there in the next, so base names must differ or leftovers be removed.
class TestFieldViewRestart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;

    // Replaces a file of the same name, so data rows can write "case.dat" again and again. The
    // last line also ends in a newline.
    QString Write(const QString& sName, const QStringList& qLines)
    {
        const QString sPath = m_qDir.filePath(sName);
        QFile qFile(sPath);
        qFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        qFile.write((qLines.join("\n") + "\n").toUtf8());
        return sPath;
    }

    // Starts with the two keys that mark a restart data file, so a test adds just the lines it is
    // about.
    QString DataFile(const QString& sBase, const QStringList& qMore = {})
    {
        return Write(sBase + ".dat", QStringList{"data_file_restart_version: 1", "data_type: 1"} + qMore);
    }

private slots:
    void recognisesDataFiles_data()
    {
        QTest::addColumn<int>("nPadding");
        QTest::addColumn<bool>("bWithVersion");
        QTest::addColumn<bool>("bExpected");
        QTest::newRow("no version key") << 0 << false << false;
        QTest::newRow("keys in lines 99 and 100") << 98 << true << true;
        QTest::newRow("second key in line 101") << 99 << true << false;
    }

    void recognisesDataFiles()
    {
        QFETCH(int, nPadding);
        QFETCH(bool, bWithVersion);
        QFETCH(bool, bExpected);
        QStringList qLines;
        for (int i = 0; i < nPadding; ++i)
            qLines << "x";
        qLines << "data_type: 1";
        if (bWithVersion)
            qLines << "data_file_restart_version: 2";
        QCOMPARE(CFieldViewRestartImporter::IsRestartDataFile(Write("case.dat", qLines)), bExpected);
        // A file that does not exist is simply not a restart file.
        QVERIFY(!CFieldViewRestartImporter::IsRestartDataFile(m_qDir.filePath("missing.dat")));
    }

    // Writes one set whose files mix good entries with incomplete or misplaced ones, reads it once
    // and checks both what is taken over and what is passed by. The base name "run.a" contains a
    // dot itself, so only the last suffix may be exchanged to find the companion files.
    void readsEveryFileOfTheSet()
    {
        // Has to exist before the set is read: the data file names grid.x under an old directory,
        // and the copy beside the data file is expected in its place.
        Write("grid.x", {"g"});
        // A filename counts for the data_type before it: type 1 goes to the grids and type 2 to
        // the solutions, and the one ahead of any type is ignored. The mirror axis counts from 1
        // in the file and from 0 in the importer, so 2 becomes 1.
        const QString sData = Write("run.a.dat", {"filename: ignored.x", "data_file_restart_version: 1",
                                                  "data_type: 1", "filename: /old/place/grid.x",
                                                  "filename: C:\\data\\other.x", "data_type: 2",
                                                  "filename: q.q", "dataset_dup_mirror_axis: 2"});
        // Three kinds of colour line: 7 is good, 8 has a channel above 255 and is kept as an
        // invalid colour, and 9 lacks the space after the colon and makes no entry.
        Write("run.a.map", {"7:  255 0 0", "8:  300 0 0", "9:255 0 0", "color_map_type: 3"});
        // angle_axis has three numbers where an angle and an axis need four, so the rotation must
        // keep its defaults, angle 0 about z.
        Write("run.a.gvc", {"zoom: 1.5", "angle_axis: 0.5 0 0", "translation: 1 2 3"});
        // The zoom of 9 must not win over the 1.5 in the .gvc file.
        Write("run.a.vct", {"zoom: 9"});
        // Three surfaces are announced but just one is described. The others still exist with
        // default values, which the check on axis 0 of the third confirms. The quotes around the
        // function name are stripped.
        Write("run.a.crd", {"number_of_surfaces: 3", "active_axis: 5", "ycur: 0.25", "scalar_fn: \"P\"",
                            "scalar_minmax: 1 2", "colormap_atts_restart_version: 1"});
        // One wall count per grid: none for the first and two for the second, so both surfaces get
        // grid index 1. The min, max and curr lines fill the directions in turn, with * stored as
        // -1, giving -1, 10, 2, -1. The visibility line after the colour map key belongs to the
        // second surface.
        Write("run.a.cmp", {"num_of_walls_per_grid: 0", "num_of_walls_per_grid: 2", "min: *", "max: 10",
                            "curr: 5", "min: 2", "max: *", "curr: 1", "direction_plane: 3",
                            "colormap_atts_restart_version: 1", "visibility: 1"});
        // Of the three seed lines one seed remains, the one with coordinates. Its grid number
        // stays 2, counted from 1 as in the file.
        Write("run.a.stl", {"num_rakes: 1", "seed_ijk: 2 1.5 1 1", "seed_xyz: 2 0.1 0.2 0.3",
                            "seed_ijk: * 1 1 1", "colormap_atts_restart_version: 1"});

        CFieldViewRestartImporter qImporter;
        QVERIFY(qImporter.ReadRestartSet(sData));
        QCOMPARE(qImporter.m_qGridFiles, (QStringList{m_qDir.filePath("grid.x"), "C:\\data\\other.x"}));
        QCOMPARE(qImporter.m_qSolutionFiles, QStringList{"q.q"});
        QCOMPARE(qImporter.m_nMirrorAxis, 1);
        QCOMPARE(qImporter.m_qColorTable.value(7), QColor(255, 0, 0));
        QVERIFY(qImporter.m_qColorTable.contains(8) && !qImporter.m_qColorTable.value(8).isValid());
        QVERIFY(!qImporter.m_qColorTable.contains(9));
        QCOMPARE(qImporter.m_nColorMapType, 3);
        QCOMPARE(qImporter.m_dZoom, 1.5);
        QCOMPARE(qImporter.m_dRotation[0], 0.0);
        QCOMPARE(qImporter.m_dRotation[3], 1.0);
        QCOMPARE(qImporter.m_dTranslation[2], 3.0);

        QCOMPARE(qImporter.m_qCoordinateSurfaces.size(), 3);
        QCOMPARE(qImporter.m_qCoordinateSurfaces[0].m_nAxis, 5);
        QCOMPARE(qImporter.m_qCoordinateSurfaces[0].m_dY, 0.25);
        QCOMPARE(qImporter.m_qCoordinateSurfaces[0].m_sAttributes.m_sScalarFunction, QString("P"));
        QCOMPARE(qImporter.m_qCoordinateSurfaces[0].m_sAttributes.m_dScalarRange[1], 2.0);
        QCOMPARE(qImporter.m_qCoordinateSurfaces[2].m_nAxis, 0);

        QCOMPARE(qImporter.m_qComputationalSurfaces.size(), 2);
        const SFieldViewComputationalSurface& s = qImporter.m_qComputationalSurfaces[0];
        QCOMPARE(s.m_nGridIndex, 1);
        QCOMPARE(QVector<qint32>(s.m_nRange, s.m_nRange + 4), (QVector<qint32>{-1, 10, 2, -1}));
        QCOMPARE(s.m_nCurrent[0], 5);
        QCOMPARE(s.m_nCurrent[1], 1);
        QCOMPARE(s.m_nDirectionPlane, 3);
        QVERIFY(qImporter.m_qComputationalSurfaces[1].m_sAttributes.m_bVisible);

        QCOMPARE(qImporter.m_qRakes.size(), 1);
        QCOMPARE(qImporter.m_qRakes[0].m_qSeeds.size(), 1);
        const SFieldViewSeed& sSeed = qImporter.m_qRakes[0].m_qSeeds[0];
        QVERIFY(sSeed.m_bXYZ);
        QCOMPARE(sSeed.m_nGrid, 2);
        QCOMPARE(sSeed.m_dValues[2], 0.3);
    }

    // The counts fit into 32 bits but go far beyond what the few lines of the file could describe,
    // so they have to be refused and not used as sizes.
    void damagedSetsAreRefused_data()
    {
        QTest::addColumn<QString>("sSuffix");
        QTest::addColumn<QStringList>("qLines");
        QTest::newRow("surface count") << "crd" << QStringList{"number_of_surfaces: 2000000000"};
        QTest::newRow("rake count") << "stl" << QStringList{"num_rakes: 2147483647"};
        QTest::newRow("wall count") << "cmp" << QStringList{"num_of_walls_per_grid: 2000000000", "min: 1"};
    }

    void damagedSetsAreRefused()
    {
        QFETCH(QString, sSuffix);
        QFETCH(QStringList, qLines);
        // The data file itself is in order, so the refusal can only come from the companion file
        // written next.
        const QString sData = DataFile("damaged", {"filename: g.x"});
        Write("damaged." + sSuffix, qLines);
        CFieldViewRestartImporter qImporter;
        QVERIFY(!qImporter.ReadRestartSet(sData));
        QVERIFY(qImporter.GetLastError().contains("damaged." + sSuffix));
        // The data file was good and names g.x, yet nothing of it may show in the importer after a
        // refusal.
        QVERIFY(qImporter.m_qGridFiles.isEmpty());
        // The rows share the base name "damaged". If this file stayed, the next row would find two
        // damaged files, and the error might name the wrong one.
        QFile::remove(m_qDir.filePath("damaged." + sSuffix));

        // The same importer is used again, so the message must now name the new file.
        QVERIFY(!qImporter.ReadRestartSet(m_qDir.filePath("nothing.dat")));
        QVERIFY(qImporter.GetLastError().contains("nothing.dat"));
    }

    void seedsResolveInTheGridsByteOrder_data()
    {
        QTest::addColumn<QString>("sConvert");
        QTest::newRow("little endian") << "little-endian";
        QTest::newRow("big endian") << "big-endian";
    }

    // Builds and runs the Fortran generator to get a real unformatted file in the requested byte
    // order, then resolves seeds given as grid indices against it. The importer is not told the
    // byte order.
    void seedsResolveInTheGridsByteOrder()
    {
        QFETCH(QString, sConvert);
        QTemporaryDir qDir;
        QFile qSource(qDir.filePath("gen.f90"));
        QVERIFY(qSource.open(QIODevice::WriteOnly));
        qSource.write(s_szGenerator);
        // Closing flushes the source to disk before gfortran opens it.
        qSource.close();
        QVERIFY(TestEnv::RunTool(qDir.path(), "gfortran", {"-fconvert=" + sConvert, "-o", "gen", "gen.f90"}));
        QVERIFY(TestEnv::RunTool(qDir.path(), qDir.filePath("gen"), {}));
        // Makes the grid come from the file just written and not from data cached for an earlier
        // row.
        CGridManager::Instance()->clearFileCaches();

        CFieldViewRestartImporter qImporter;
        qImporter.SetGridFile(qDir.filePath("grid.xyz"));
        SFieldViewRake sRake;
        // (I, J, K) 1-based: inside, clamped beyond the block, and in a block
        // the file does not have.
        const QVector<QVector<double>> qSeeds{{2.5, 1.5, 2}, {9, 1, 1}};
        for (const QVector<double>& q : qSeeds) {
            SFieldViewSeed sSeed;
            sSeed.m_nGrid = 1;
            std::copy(q.begin(), q.end(), sSeed.m_dValues);
            sRake.m_qSeeds << sSeed;
        }
        // The file has one block, so grid 2 does not exist.
        SFieldViewSeed sOutside;
        sOutside.m_nGrid = 2;
        sRake.m_qSeeds << sOutside;
        qImporter.m_qRakes << sRake;
        qImporter.ResolveSeedCoordinates();

        const QVector<SFieldViewSeed>& q = qImporter.m_qRakes[0].m_qSeeds;
        QVERIFY(q[0].m_bXYZ);
        // Fractional indices are interpolated. With x = I - 1, y = 10 (J - 1) and z = 100 (K - 1),
        // the seed (2.5, 1.5, 2) lands at 1.5, 5 and 100. These are exact even in the file's
        // single precision, so they can be compared directly.
        QCOMPARE(q[0].m_dValues[0], 1.5);
        QCOMPARE(q[0].m_dValues[1], 5.0);
        QCOMPARE(q[0].m_dValues[2], 100.0);
        // I = 9 is clamped to the last point, 5, where x is 4.
        QCOMPARE(q[1].m_dValues[0], 4.0);
        // A seed that cannot be resolved keeps its flag unset, which later keeps it out of the
        // display document.
        QVERIFY(!q[2].m_bXYZ);
    }
};

// Stands in for QTEST_MAIN so that the compiler can be looked for first. Without gfortran the
// whole program returns the skip code, including the tests that do not need it.
int main(int argc, char** argv)
{
    QCoreApplication qApplication(argc, argv);
    if (QStandardPaths::findExecutable("gfortran").isEmpty()) {
        fprintf(stderr, "gfortran is not installed\n");
        return TestEnv::SkipExitCode;
    }
    TestFieldViewRestart qTest;
    return QTest::qExec(&qTest, argc, argv);
}
#include "tst_fieldviewrestart.moc"
