#pragma once
// The records of the two restart files and their byte forms. A simulation
// restart (".srst") names one simulation and what the active view showed of
// it; a complete restart (".crst") holds the split layout of every view, the
// simulations shown in each 3-D view with their display states, the cameras
// and the analysis blocks. Both are big-endian Qt data streams that begin
// with the double 1.7; inner blocks are byte arrays holding streams of their
// own.
//
// Reading is a pure function over the bytes: every count is checked against
// the bytes that remain before anything is allocated by it, nesting is
// bounded, and a file that does not read as a whole gives no record at all,
// so that the window changes nothing for it.

#include <QByteArray>
#include <QList>
#include <QVector>

#include <limits>
#include <vector>

// One view in a leaf of the split layout.
struct SRestartLeaf
{
    enum Kind_e
    {
        KindViewer = 0,  // a 3-D view
        KindAnalysis = 2 // an analysis view
    };
    qint64 m_nKind = KindViewer;
    qint64 m_nKey = 0;
    qint64 m_nViewId = 0;
    // The view number of a 3-D view; the item id of an analysis view.
    qint64 m_nValue = 0;
};

// One splitter: either two child splitters or one view.
struct SRestartLayout
{
    qint64 m_nOrientation = 1; // Qt::Horizontal 1, Qt::Vertical 2
    QList<int> m_qSizes;
    std::vector<SRestartLayout> m_qChildren; // none or two
    QVector<SRestartLeaf> m_qLeaves;         // one when there are no children
};

// One simulation shown in a view.
struct SRestartSimulation
{
    qint64 m_nModuleId = -1;
    QByteArray m_qIdentity;
    QByteArray m_qDisplayState;
    // The time the view showed of a transient simulation; NaN for none.
    // Written after the records of a view-simulations block, as a count and
    // one double per record, only when some record has one: readers that
    // know no times read blocks without them.
    double m_dTime = std::numeric_limits<double>::quiet_NaN();
};

struct SSimulationRestart
{
    double m_dVersion = 1.7;
    qint64 m_nModuleId = -1;
    QByteArray m_qIdentity;
    QByteArray m_qDisplayState;
    QByteArray m_qCamera;
};

struct SCompleteRestart
{
    double m_dVersion = 1.7;
    QByteArray m_qFilters;
    QByteArray m_qItems;
    qint64 m_nNextKey = 2;
    SRestartLayout m_sLayout;
    // The distinct view ids of the 3-D views in layout order, and per id the
    // simulations it shows.
    QVector<qint64> m_qViewIds;
    QVector<QVector<SRestartSimulation>> m_qViewSimulations;
    // Per 3-D view in layout order.
    QVector<QByteArray> m_qCameras;
    // Per analysis view in layout order: the key of its item, or null.
    QVector<QByteArray> m_qAnalysisKeys;
};

namespace RestartFile {

// The format version written; files up to it are read.
constexpr double FormatVersion = 1.7;
// Limits of what a restart may ask the window to build.
constexpr int MaxLayoutDepth = 64;
constexpr int MaxViews = 256;
constexpr qint64 MaxKey = 0x7fffffff;

enum Read_e
{
    ReadOk,
    ReadNewer,  // a later format: refused as such
    ReadDamaged // cut short, an impossible count or layout, a version no program writes: refused
};

// The largest leading value read as the version of a later format.
constexpr double MaxNewerVersion = 100.0;
// Up to FormatVersion: read; above it up to MaxNewerVersion: newer; not
// finite, not positive or beyond: damaged.
Read_e ClassifyVersion(double dVersion);

QByteArray WriteSimulationRestart(const SSimulationRestart& sRestart);
QByteArray WriteCompleteRestart(const SCompleteRestart& sRestart);
QByteArray WriteLayout(const SRestartLayout& sLayout);
// The block of the simulations shown in one view.
QByteArray WriteViewSimulations(const QVector<SRestartSimulation>& qSimulations);

Read_e ReadSimulationRestart(const QByteArray& qBytes, SSimulationRestart& sRestart);
// Besides the bytes, the layout must hold at least one 3-D view and at most
// MaxViews views, every key once within 1 and the key counter, and the view
// ids listed must be those of its 3-D views, each once.
Read_e ReadCompleteRestart(const QByteArray& qBytes, SCompleteRestart& sRestart);
bool ReadLayout(const QByteArray& qBytes, SRestartLayout& sLayout);

// The leaves in layout order: the first child's before the second's.
QVector<SRestartLeaf> LayoutLeaves(const SRestartLayout& sLayout);

} // namespace RestartFile
