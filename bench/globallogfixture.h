#pragma once
// The long Kovra global logs the global-log benchmarks import: many
// restarted executions of residual lines, then a last execution with the
// given zones, their conditions, tolerances, envelopes and transformation
// blocks, and optionally the solver-settings sections with their per-zone
// lines. Written once per process into the system's temporary folder.
#include "bench/benchcompare.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/drawable/drawablemanager.h"
#include "simulation/simulationmanager.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVector>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace GlobalLogFixture {

inline QTemporaryDir& BenchDir()
{
    static QTemporaryDir s_qDir;
    return s_qDir;
}

// The solver-settings sections of a run with nZones zones, each section
// with its per-zone lines for every zone.
inline QByteArray SettingsSections(int nZones)
{
    auto ForZones = [nZones](const std::function<QByteArray(const QByteArray&, const QByteArray&)>& fnLines) {
        QByteArray q;
        for (int z = 0; z < nZones; ++z)
            q += fnLines("block" + QByteArray::number(z), "block" + QByteArray::number((z + 1) % nZones));
        return q;
    };
    QByteArray q = "## Equation Set ######\n# Gas Gamma = 1.3\n# Gas Constant = 287.05\n# dualtime.blend stepping\n"
                   "#   dt = [ 0.002 ]\n# Set: turbulent.mcg.air\n"
                   "# Turbulence Model: sst.pans.2nd sg.delta.lsq fk.const 0.4\n"
                   "# Hybrid Shield: 0.01; subgrid.scale.filter\n# Hybrid Blend: larsson.4th; sigma_0: 0.65\n";
    q += ForZones([](const QByteArray& n, const QByteArray&) {
        return "# Zone: " + n + "; Hybrid Blend: des.2nd; sigma_0: 0.5\n# Zone: " + n +
               "; Hybrid Shield: 0.02; central.upwind\n# Zone: " + n +
               "; Turbulence Model: sst.ddes sg.delta.max fk.gah gl.delta.volume\n";
    });
    q += "#############\n## Scheme ######\n# No virtual time step calculation in: j\n"
         "# Dimensions: 2 axisymmetric angle.deg=5.0\n# Sweeps: k; i; j\n# MF/NS Scheme: ddadii x 3\n"
         "# Turbulence Scheme: lgs\n# Convection RHS: maps delta 0.3\n# Convection Jacs: rossow.lowmach\n"
         "# Turbulent Jacs: 2021\n# Diffusion Central-Differencing: thin.layer\n# Order: weno5.cons, epsilon = 0.02\n"
         "# Limiter: vanalbada.p eps=2\n# Limiter for turbulence: koren\n# Limiter for neq: minmod\n";
    q += ForZones([](const QByteArray& n, const QByteArray&) { return "# Zone: " + n + "; Order: MP5.Prim\n"; });
    q += "#############\n### Tricks ######\n# sor.mf : 1.5\n# sor.tu : 0.8\n# dq.nrg.factor : 0.7\n# 0.001 < p < 1e5\n"
         "# T > 50\n#############\n## Chimera ########\n# minimum : 4\n# layers : 2\n# allow.1st : yes\n"
         "# interpolationtype : microsphere1\n# surface.cut : near\n# walldistance : exact\n"
         "# auto.overlap.minimization : yes\n# autoalgorithm : auto.alg.front\n# auto.enclave.differ : yes\n"
         "# auto.suitability.max.diag : 2\n# auto.logical.interpolation : yes\n# auto.force.overlapping : formatted\n"
         "# forceoverlap : auto.force.index\n";
    q += ForZones([](const QByteArray& n, const QByteArray& m) {
        return "# zone: " + n + "\n#   layers : 3\n#   surface.cut : tight\n#   kill : [1,1,1]-[10,10,10]\n"
               "#   surface.cut.far : " + m + "\n#   do.not.interpolate.from : " + m + "\n";
    });
    q += "#############\n### Multi-Component Gas (MCG) ######\n# Chem. mode (db) : Non-Equillibrium (air5.reac)\n"
         "# Eq. constants : Gibbs (analytic)\n# Thermal mode : non-equilibrium\n"
         "# Transport (db) : trns.wilke (vis.collision)\n# Mass diffusion : constant Schmidt (0.7)\n"
         "#############\n## Multigrid ######\n# Levels: 3\n# Init Cycle : 20\n# Main Cycles : 1, 4, 2\n"
         "# Defect correction: 5\n";
    q += ForZones([](const QByteArray& n, const QByteArray&) {
        return "# zone " + n + "~0\n# Damp: No\n# Coarsening: do.no.coarse.in.k\n# zone " + n + "~1\n# Coarsening:\n";
    });
    q += "#############\n## Far Field Conditions ######\n# mach : 0.8\n# p : 50000\n# T : 250.5\n# Tv : 250\n"
         "# mt : 0.002\n# ti : 0.5\n# cY : N2* O2 NO\n#      76.0% 23.0% 1.0%\n#############\n"
         "## Step / Iteration ######\n# Steps : 200\n# Iterations : 40\n"
         "# Convergence criteria for virtual time: LOG(NS)@global < -5\n# CFL(MF)\n#   [ 2 ] -> 100 [ 10 ] linear\n"
         "#   [ 10 ] -> 500 [ 50 ] exponential\n# CFL(TRB)\n#   [ 1.5 ] -> 300 [ 5 ] tangential\n# CFL(NEQ)\n"
         "#   Infinite\n";
    q += ForZones([](const QByteArray& n, const QByteArray&) { return "# " + n + " : cfl factor : 0.5\n"; });
    q += "#############\n###### Out ######\n# p3d : flow ; node ; do.overwrite ; a ; b ; c ; 0:end:50\n";
    q += ForZones([](const QByteArray& n, const QByteArray&) { return "#   " + n + " ; i=1,33 ; j=1,33 ; k=1,65\n"; });
    q += "#   contain: p, mach, tke, e.int\n# table : cuts ; cell ; do.all ; a ; b ; horizontal end\n";
    q += ForZones([](const QByteArray& n, const QByteArray&) { return "#   " + n + " ; i=1,8 ; j=1,4 ; k=1,2\n"; });
    q += "#   contain: cp, separated\n# log : forces ; per.cycle\n";
    q += ForZones([](const QByteArray& n, const QByteArray&) { return "# items : CL@" + n + " ; CD@" + n + "\n"; });
    q += "#############\n## Files & Folders ######\n# save.every : 250 iterations\n# backup : keep 2\n"
         "# chimera : save -> ./restart/chimera\n# wall.distance : load -> wd\n#############\n";
    return q;
}

// The grid files of the zones of a log with grids: nBlocks blocks of
// 5 x 4 x 3 nodes in files of at most GridFileBlocks blocks (the most a
// PLOT3D file may hold), multi-block PLOT3D as the solver's grid tools write
// it (framed records, 4-byte integers, 8-byte reals, native order), written
// once per process. File f holds the blocks of zones f * GridFileBlocks on.
constexpr int GridFileBlocks = 10000;

inline QString GridFile(int nBlocks, int nFile)
{
    const QString sPath = BenchDir().filePath(QString("grid_%1_%2.x").arg(nBlocks).arg(nFile));
    if (QFile::exists(sPath))
        return sPath;
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::WriteOnly))
        return QString();
    const auto fnRecord = [&qFile](const QByteArray& q) {
        const qint32 n = q.size();
        qFile.write(reinterpret_cast<const char*>(&n), 4);
        qFile.write(q);
        qFile.write(reinterpret_cast<const char*>(&n), 4);
    };
    const int nFirst = nFile * GridFileBlocks;
    const qint32 nCount = qMin(GridFileBlocks, nBlocks - nFirst);
    fnRecord(QByteArray(reinterpret_cast<const char*>(&nCount), 4));
    QByteArray qDims;
    for (int b = 0; b < nCount; ++b)
        for (qint32 n : {5, 4, 3})
            qDims.append(reinterpret_cast<const char*>(&n), 4);
    fnRecord(qDims);
    for (int b = nFirst; b < nFirst + nCount; ++b) {
        QVector<double> q;
        q.reserve(180);
        // Blocks side by side along x, a cell of 1 in each direction.
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 5; ++i)
                        q << (c == 0 ? double(5 * b + i) : c == 1 ? double(j) : double(k));
        fnRecord(QByteArray(reinterpret_cast<const char*>(q.constData()), int(q.size() * sizeof(double))));
    }
    return qFile.error() == QFile::NoError ? sPath : QString();
}

// Executions of about 8 MB of residual lines each, then the last one with
// nZones zones, with the settings sections when bSettings. With bGrids
// every zone is of 5 x 4 x 3 nodes and names its block of a grid file that
// exists (GridFile), else zones of 33 x 33 x 65 name a file that does not.
inline QString GlobalLogFile(int nExecutions, int nZones, bool bSettings = false, bool bGrids = false)
{
    const QString sPath = BenchDir().filePath(QString("global_%1_%2%3%4.log")
                                                  .arg(nExecutions)
                                                  .arg(nZones)
                                                  .arg(bSettings ? "_settings" : "")
                                                  .arg(bGrids ? "_grids" : ""));
    if (QFile::exists(sPath))
        return sPath;
    QList<QByteArray> qGridFiles;
    for (int f = 0; bGrids && f * GridFileBlocks < nZones; ++f) {
        qGridFiles << GridFile(nZones, f).toUtf8();
        if (qGridFiles.last().isEmpty())
            return QString();
    }
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::WriteOnly))
        return QString();
    QByteArray qBlock;
    for (int r = 0; r < 100000; ++r)
        qBlock += "  iter " + QByteArray::number(r).leftJustified(9) + "  residual " +
                  QByteArray::number(1.0 / (r + 1), 'e', 6) + "  " + QByteArray::number(2.0 / (r + 3), 'e', 6) +
                  "  cfl 5.0\n";
    for (int e = 0; e < nExecutions; ++e) {
        qFile.write("##### Execution #####\n# Execution H-hour: run " + QByteArray::number(e) + "\n");
        qFile.write("###### boundary conditions and grid topology ######\n# zone early\n#############\n");
        qFile.write(qBlock);
    }
    QByteArray q = "##### Execution #####\n# Execution H-hour: last\n##### Maximal thread load : 8\n"
                   "###### boundary conditions and grid topology ######\n";
    for (int z = 0; z < nZones; ++z) {
        const QByteArray n = QByteArray::number(z);
        q += "# zone block" + n + (bGrids ? "\n# zone size: 5 x 4 x 3\n" : "\n# zone size: 33 x 33 x 65\n") +
             "# grid file: " +
             (bGrids ? qGridFiles.at(z / GridFileBlocks) + ":" + QByteArray::number(z % GridFileBlocks + 1)
                     : "/nonexistent/grid.x:" + QByteArray::number(z + 1)) +
             "\n";
        if (bGrids)
            q += "# Imin; j=1,4; k=1,3; noslip, auto.force.priority\n# Imax; j=1,4; k=1,3; riemann, T= 300, p= 1e5\n"
                 "# Jmin; i=1,5; k=1,3; symmetry\n# Jmax; i=1,5; k=1,3; extrap\n"
                 "# Kmin; i=1,5; j=1,4; impermeable, not.force\n# Kmax; i=1,5; j=1,4; outlet, p= 9e4\n";
        else
            q += "# Imin; j=1,33; k=1,65; noslip, auto.force.priority\n# Imax; j=1,33; k=1,65; riemann, T= 300, p= 1e5\n"
                 "# Jmin; i=1,33; k=1,65; symmetry\n# Jmax; i=1,33; k=1,65; extrap\n"
                 "# Kmin; i=1,33; j=1,33; impermeable, not.force\n# Kmax; i=1,33; j=1,33; outlet, p= 9e4\n";
    }
    q += "#############\n######## Tolerances #######\n";
    for (int z = 0; z < nZones; ++z)
        q += "# zone : block" + QByteArray::number(z) + " ; detect tolerance : 1e-7 ; chimera tolerance : 0.01\n";
    q += "#############\n### Legends ####\n";
    for (int z = 0; z < nZones; ++z)
        q += "# Envelope block" + QByteArray::number(z) + (bGrids ? " : [1,1,1 - 3,3,2]\n#   block" : " : [1,1,1 - 10,10,10]\n#   block") +
             QByteArray::number((z + 1) % nZones) + "\n";
    q += "#############\n###################################\n# Transformations for :  \n";
    for (int z = 0; z < nZones; ++z)
        q += "# Transformations for zone: block" + QByteArray::number(z) +
             " \n#    offset (1, 2, 3)\n#    scale (2, 2, 2)\n#    convert I\n";
    q += "###################################\n";
    if (bSettings)
        q += SettingsSections(nZones);
    qFile.write(q);
    qFile.write(qBlock); // the run goes on after the echo
    return sPath;
}

// The executions before the last one in the benchmarks' logs.
constexpr int Executions = 40;

// Seconds of one plain read of the file (the anchor of the comparisons).
inline double PlainReadSeconds(const QString& sPath)
{
    QByteArray qBuffer(4 << 20, Qt::Uninitialized);
    QElapsedTimer qTimer;
    qTimer.start();
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly))
        return -1.0;
    qint64 nFeeds = 0;
    for (qint64 n; (n = qFile.read(qBuffer.data(), qBuffer.size())) > 0;)
        nFeeds += std::count(qBuffer.constData(), qBuffer.constData() + n, '\n');
    static volatile qint64 s_nFeeds;
    s_nFeeds = nFeeds;
    return double(qTimer.nsecsElapsed()) * 1e-9;
}

// Resident bytes of the process.
inline qint64 ResidentBytes()
{
    QFile qFile("/proc/self/statm");
    if (!qFile.open(QIODevice::ReadOnly))
        return 0;
    return qFile.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The process's user (or system) time so far.
inline double CpuSeconds(bool bSystem)
{
    struct rusage sUsage;
    getrusage(RUSAGE_SELF, &sUsage);
    const timeval& t = bSystem ? sUsage.ru_stime : sUsage.ru_utime;
    return double(t.tv_sec) + 1e-6 * double(t.tv_usec);
}

// Delivers the deferred deletions as the application's event loop would
// after a close: a pass delivers only those posted before it, so the ones
// its deletions post (a closing simulation's selectables let go of their
// surface drawables with deleteLater; bulk deletions post slice after
// slice) wait for the next pass, and passes go on until one delivers none.
// One pass alone left the closed simulation's drawables alive and their
// events queued through the next import, which then ran slower than the
// first.
inline void DeliverDeferredDeletions()
{
    struct SCounter : QObject
    {
        int m_nDelivered = 0;
        bool eventFilter(QObject* pObject, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::DeferredDelete)
                ++m_nDelivered;
            return QObject::eventFilter(pObject, pEvent);
        }
    } qCounter;
    QCoreApplication::instance()->installEventFilter(&qCounter);
    do {
        qCounter.m_nDelivered = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (qCounter.m_nDelivered > 0);
    QCoreApplication::instance()->removeEventFilter(&qCounter);
}

// Seconds of the whole import into a fresh simulation in a view, and the
// resident bytes it added (the simulation discarded afterwards); the user
// and system time of the import when asked for. The simulation is shown in
// view nViewId (a view id of the simulation manager, not necessarily of a
// window).
inline double ImportSeconds(const QString& sPath, qint64& nAdded, double* pUser = nullptr, double* pSystem = nullptr,
                            qint64 nViewId = 1)
{
    malloc_trim(0);
    const qint64 nBefore = ResidentBytes();
    const double dUser = CpuSeconds(false);
    const double dSystem = CpuSeconds(true);
    QElapsedTimer qTimer;
    qTimer.start();
    auto* pSimulation = new CKovraSimulation;
    const qint64 nId = CSimulationManager::Instance()->AddSimulation(pSimulation, nViewId);
    pSimulation->SetItemIdOffset(pSimulation->NewItemId() - 1);
    const bool bImported = pSimulation->ImportGlobalLog(sPath);
    const double dSeconds = double(qTimer.nsecsElapsed()) * 1e-9;
    if (pUser)
        *pUser = CpuSeconds(false) - dUser;
    if (pSystem)
        *pSystem = CpuSeconds(true) - dSystem;
    nAdded = ResidentBytes() - nBefore;
    CSimulationManager::Instance()->DiscardSimulation(nId);
    DeliverDeferredDeletions();
    // The views' next paint reads the drawable lists, which then let go of
    // the closed simulation's drawables: that belongs to the close, not to
    // the next import.
    CDrawableManager::Instance()->GetDrawables(nViewId, -1);
    return bImported ? dSeconds : -1.0;
}

inline double Minimum(QVector<double> q)
{
    return *std::min_element(q.begin(), q.end());
}

inline double Median(QVector<double> q)
{
    std::sort(q.begin(), q.end());
    const int n = q.size();
    return n % 2 ? q[n / 2] : 0.5 * (q[n / 2 - 1] + q[n / 2]);
}

inline void PrintCompare(const char* szCase, const QVector<double>& qOurs, const QVector<double>& qAnchor)
{
    BenchCompare::Print(szCase, std::vector<double>(qOurs.begin(), qOurs.end()),
                        std::vector<double>(qAnchor.begin(), qAnchor.end()));
}

} // namespace GlobalLogFixture
