/*
 * Builds the pane's widgets, turns its buttons and menus into signals, and stores or restores the
 * drawer's camera. Splitting, closing and expanding are only announced here, with the pane's key
 * as first argument; whoever receives the signals carries them out. The position of an entry in
 * the table of analysis kinds is shared state: it orders the menu actions, picks the one to grey
 * out and travels in the split signal. Both restore routes fill a camera state, replace unusable
 * entries by fixed fallbacks and hand it to the drawer before the rotation point.
 */
#include "render/viewer/oglviewer.h"

#include "render/viewer/opengldrawer.h"

#include "core/debuglog.h"
#include "core/droppedentries.h"

#include <QAction>
#include <QDataStream>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>

#include <climits>
#include <cmath>

namespace {

// Also the background of the split menus, whether or not the pane is active.
const char* const ActiveStyle = "background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dddddd, "
                                "stop: 1 #8aafee);";
const char* const InactiveStyle = "background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dddddd, "
                                  "stop: 1 #ededed);";

// Analysis kinds 0 to 7: name, icon and chart category (0 table, 1 plot).
struct SAnalysisKind
{
    // Shown as the action's text. It need not be unique: "Force / Moment Distribution" occurs once
    // as a table and once as a plot, so code must tell kinds apart by index.
    const char* m_sName;
    const char* m_sIcon;
    int m_nCategory;
};
// The order is a contract. SlotPlotterSplit emits the index as the kind, and
// SlotUpdateTimeHistoryEnabled addresses "Time History" as index 6, so inserting or moving a row
// changes what both of them mean.
const SAnalysisKind AnalysisKinds[8] = {
    {"Custom Table", ":/Icons/customtable.png", 0},
    {"Flux Integration", ":/Icons/flux.png", 0},
    {"Force / Moment Integration", ":/Icons/integral.png", 0},
    {"Force / Moment Distribution", ":/Icons/integral.png", 0},
    {"Custom 2D", ":/Icons/scatter.png", 1},
    {"Force / Moment Distribution", ":/Icons/integral.png", 1},
    {"Time History", ":/Icons/plotter.png", 1},
    {"Work Table", ":/Icons/worktable.png", 0}};

// Row by row: element (r, c) lands at index r * 4 + c, so row 1, column 2 is entry 6. The operator
// takes row and column, which keeps the file's order independent of QMatrix4x4's column-major
// storage.
QJsonArray MatrixToJson(const QMatrix4x4& q)
{
    QJsonArray a;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a.append(double(q(r, c)));
    return a;
}

// Inverse of MatrixToJson. An array of fewer than 16 entries gives the identity matrix, entries
// past the sixteenth are ignored, and an entry that is no number reads as 0.
QMatrix4x4 MatrixFromJson(const QJsonArray& a)
{
    QMatrix4x4 q;
    if (a.size() < 16)
        return q;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            q(r, c) = float(a[r * 4 + c].toDouble());
    return q;
}

// Sixteen doubles in row order, without a count; ReadMatrix relies on exactly this layout.
void WriteMatrix(QDataStream& s, const QMatrix4x4& q)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s << double(q(r, c));
}

QMatrix4x4 ReadMatrix(QDataStream& s)
{
    QMatrix4x4 q;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // On a stream that has run out the value stays 0, so a short block yields zeros rather
            // than an error here. The caller has to check the stream's status before it uses the
            // matrix.
            double d = 0.0;
            s >> d;
            q(r, c) = float(d);
        }
    return q;
}

} // namespace

// One function shared by the panes of the process, handed out by reference so that its provider
// can assign it. It is empty until then, which callers must test before calling it.
std::function<qint64(qint64)>& COglViewer::ActiveTimeCount()
{
    static std::function<qint64(qint64)> s_fn;
    return s_fn;
}

COglViewer::COglViewer(qint64 nViewId, qint64 nViewKey, qint64 nViewNumber, bool bActive, QWidget* pParent)
    : QWidget(pParent), m_nViewId(nViewId), m_nViewKey(nViewKey), m_nViewNumber(nViewNumber), m_bActive(bActive)
{
    // Registered by name so that signals carrying these types can also go through queued
    // connections, which copy their arguments by meta type.
    qRegisterMetaType<Qt::Orientation>("Qt::Orientation");
    qRegisterMetaType<ViewSplit_e>("ViewSplit_e");
    qRegisterMetaType<CameraOperator_e>("CameraOperator_e");
    qRegisterMetaType<SCameraOperator>("SCameraOperator");
    qRegisterMetaType<OglMouseMode_e>("OglMouseMode_e");
    setWindowTitle("Form");
    auto* pGridLayout = new QGridLayout(this);
    pGridLayout->setObjectName("m_pGridLayout");
    pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pFrame = new QFrame(this);
    m_pFrame->setObjectName("m_pFrame");
    m_pFrame->setFrameShape(QFrame::Box);
    pGridLayout->addWidget(m_pFrame, 0, 0);
    auto* pFrameLayout = new QGridLayout(m_pFrame);
    pFrameLayout->setObjectName("m_pFrameGridLayout");
    pFrameLayout->setContentsMargins(0, 0, 0, 0);

    m_pHeadlineFrame = new QFrame(m_pFrame);
    m_pHeadlineFrame->setObjectName("m_pHeadlineFrame");
    auto* pHeadline = new QHBoxLayout(m_pHeadlineFrame);
    pHeadline->setObjectName("gridLayout");
    pHeadline->setContentsMargins(2, 2, 2, 2);
    m_pViewName = new QLabel("1", m_pHeadlineFrame);
    m_pViewName->setObjectName("m_pViewName");
    m_pActiveWindowMarker = new QLabel(m_pHeadlineFrame);
    m_pActiveWindowMarker->setObjectName("m_pActiveWindowMarker");
    m_pActiveWindowMarker->setPixmap(QPixmap(":/Icons/active.png"));
    m_pActiveWindowMarker->setScaledContents(true);
    m_pActiveWindowMarker->setToolTip("Active Window");
    m_pCloseViewB = MakeButton("m_pCloseViewB", ":/Icons/close.ico", "Close", "Close window");
    m_pExpandViewB = MakeButton("m_pExpandViewB", ":/Icons/expandwindow.ico", "Maximize", "Maximze window");
    m_pSplitHB = MakeButton("m_pSplitHB", ":/Icons/vertical.ico", "Split horizontally", "Split window horizontally");
    m_pLinkViewB = MakeButton("m_pLinkViewB", ":/Icons/link.ico", "Link window ",
                              "Link window view transformation and transient data display between all linked windows");
    m_pSplitVB = MakeButton("m_pSplitVB", ":/Icons/horizontal.ico", "Split vertically", "Split window vertically");
    // The order of this list is the order of the headline from left to right.
    for (QWidget* p : {static_cast<QWidget*>(m_pViewName), static_cast<QWidget*>(m_pActiveWindowMarker),
                       static_cast<QWidget*>(m_pCloseViewB), static_cast<QWidget*>(m_pExpandViewB),
                       static_cast<QWidget*>(m_pSplitHB), static_cast<QWidget*>(m_pLinkViewB),
                       static_cast<QWidget*>(m_pSplitVB)})
        pHeadline->addWidget(p);
    // The two split buttons get no clicked handler: their InstantPopup mode opens the menu on a
    // press, and the menu's actions do the work.
    connect(m_pLinkViewB, &QToolButton::clicked, this, &COglViewer::on_m_pLinkViewB_clicked);
    connect(m_pExpandViewB, &QToolButton::clicked, this, &COglViewer::on_m_pExpandViewB_clicked);
    connect(m_pCloseViewB, &QToolButton::clicked, this, &COglViewer::on_m_pCloseViewB_clicked);

    m_pActiveWindowMarker->setVisible(m_bActive);
    m_pFrame->setLineWidth(m_bActive ? 3 : 0);
    m_bLinked = true;
    m_bExpanded = false;
    m_pViewName->setText(QString::number(m_nViewNumber));

    // The drawer must exist before SetActive and ConnectDrawer run below, since both use the
    // pointer unchecked.
    m_pDrawer = new COpenGLDrawer(m_pFrame);
    m_pDrawer->SetViewId(m_nViewId);
    // Drawer and headline share cell (0, 0), so the drawer fills the frame and the headline lies
    // over its top left corner.
    pFrameLayout->addWidget(m_pDrawer, 0, 0);
    pFrameLayout->addWidget(m_pHeadlineFrame, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    // The drawer was created after the headline and would therefore be stacked above it, hiding
    // the buttons; lowering it puts the headline in front.
    m_pDrawer->lower();

    m_pSplitHMenu = MakeSplitMenu(Qt::Horizontal);
    m_pSplitVMenu = MakeSplitMenu(Qt::Vertical);
    m_pSplitHB->setMenu(m_pSplitHMenu);
    m_pSplitHB->setPopupMode(QToolButton::InstantPopup);
    m_pSplitVB->setMenu(m_pSplitVMenu);
    m_pSplitVB->setPopupMode(QToolButton::InstantPopup);

    // Not quiet, so that the drawer's own active flag takes the pane's initial state as well.
    SetActive(m_bActive, false);
    ConnectDrawer(true);
}

COglViewer::~COglViewer() = default;

QToolButton* COglViewer::MakeButton(const char* sName, const QString& sIcon, const QString& sTip,
                                    const QString& sStatus)
{
    auto* p = new QToolButton(m_pHeadlineFrame);
    p->setObjectName(sName);
    p->setIcon(QIcon(sIcon));
    p->setToolTip(sTip);
    p->setStatusTip(sStatus);
    return p;
}

// Builds the menu of one split direction and fills that direction's action list. It is meant to
// run once per direction: a second run would append another eight actions, and the indices from 8
// up would match no analysis kind.
QMenu* COglViewer::MakeSplitMenu(Qt::Orientation eOrientation)
{
    const bool bH = eOrientation == Qt::Horizontal;
    auto* pMenu = new QMenu(this);
    pMenu->setStyleSheet(ActiveStyle);
    const struct
    {
        const char* m_sName;
        const char* m_sText;
        void (COglViewer::*m_pSlot)();
    } actions[] = {
        {bH ? "actionHEmpty" : "actionVEmpty", "Empty",
         bH ? &COglViewer::on_actionHEmpty_triggered : &COglViewer::on_actionVEmpty_triggered},
        {bH ? "actionHInstance" : "actionVInstance", "Instance",
         bH ? &COglViewer::on_actionHInstance_triggered : &COglViewer::on_actionVInstance_triggered},
        {bH ? "actionHCopy" : "actionVCopy", "Copy",
         bH ? &COglViewer::on_actionHCopy_triggered : &COglViewer::on_actionVCopy_triggered}};
    for (const auto& a : actions) {
        QAction* p = pMenu->addAction(a.m_sText);
        p->setObjectName(a.m_sName);
        connect(p, &QAction::triggered, this, a.m_pSlot);
    }
    QMenu* pTable = pMenu->addMenu(QIcon(":/Icons/table.png"), "Table");
    QMenu* pPlot = pMenu->addMenu(QIcon(":/Icons/scatter.png"), "Plot");
    pTable->setStyleSheet(ActiveStyle);
    pPlot->setStyleSheet(ActiveStyle);
    // The list follows the table, not the submenus. "Custom 2D" is the first entry of the Plot
    // submenu but stays at index 4 here, which is the number the split signal carries.
    QList<QAction*>& qList = bH ? m_qHPlotterActions : m_qVPlotterActions;
    for (const SAnalysisKind& k : AnalysisKinds) {
        QAction* p = (k.m_nCategory == 0 ? pTable : pPlot)->addAction(QIcon(k.m_sIcon), k.m_sName);
        connect(p, &QAction::triggered, this, &COglViewer::SlotPlotterSplit);
        qList.append(p);
    }
    // The step count can change while the pane lives, so the Time History action is brought up to
    // date each time the menu is about to open.
    connect(pMenu, &QMenu::aboutToShow, this, &COglViewer::SlotUpdateTimeHistoryEnabled);
    return pMenu;
}

// Quiet changes only the look of headline and frame and the pane's own flag; the marker and the
// drawer's flag keep their former state, so IsActive and the drawer may then differ.
void COglViewer::SetActive(bool bActive, bool bQuiet)
{
    m_bActive = bActive;
    m_pHeadlineFrame->setStyleSheet(bActive ? ActiveStyle : InactiveStyle);
    m_pFrame->setLineWidth(bActive ? 3 : 0);
    if (!bQuiet) {
        m_pActiveWindowMarker->setVisible(bActive);
        m_pDrawer->m_bActive = bActive;
    }
}

void COglViewer::SetLinked(bool bLinked)
{
    m_bLinked = bLinked;
    m_pLinkViewB->setIcon(QIcon(bLinked ? ":/Icons/link.ico" : ":/Icons/unlink.ico"));
    // The path is kept as a property too, because a QIcon does not give back the file it was made
    // from.
    m_pLinkViewB->setProperty("iconPath", bLinked ? ":/Icons/link.ico" : ":/Icons/unlink.ico");
}

// The flag is flipped before the signal goes out, so receivers get the new state and IsExpanded
// already agrees with it.
void COglViewer::ToggleExpanded()
{
    m_bExpanded = !m_bExpanded;
    m_pExpandViewB->setIcon(QIcon(m_bExpanded ? ":/Icons/collapsewindow.ico" : ":/Icons/expandwindow.ico"));
    emit SignalExpand(m_nViewKey, m_bExpanded);
}

void COglViewer::SetExpanded(bool bExpanded)
{
    m_bExpanded = bExpanded;
    m_pExpandViewB->setIcon(QIcon(m_bExpanded ? ":/Icons/collapsewindow.ico" : ":/Icons/expandwindow.ico"));
}

void COglViewer::HideHeadline()
{
    m_pHeadlineFrame->hide();
}

// The drawer keeps the id as well, so both are changed together.
void COglViewer::SetViewId(qint64 nViewId)
{
    m_nViewId = nViewId;
    m_pDrawer->SetViewId(nViewId);
}

void COglViewer::SetViewNumber(qint64 nViewNumber)
{
    m_nViewNumber = nViewNumber;
    m_pViewName->setText(QString::number(nViewNumber));
}

SCameraState COglViewer::GetCameraOperator() const
{
    return m_pDrawer->GetCameraOperator();
}

void COglViewer::SetCameraOperator(const SCameraState& qState, qint64 nFitKind)
{
    m_pDrawer->SetCameraOperator(qState, nFitKind);
}

// Connections are not made unique: connecting twice without disconnecting in between would deliver
// each relayed signal twice.
void COglViewer::ConnectDrawer(bool bConnect)
{
    if (bConnect) {
        connect(m_pDrawer, &COpenGLDrawer::SignalCameraChange, this, &COglViewer::SlotCameraChangeOut);
        connect(this, &COglViewer::SignalCameraChangeIn, m_pDrawer, &COpenGLDrawer::SlotCameraChange);
        connect(m_pDrawer, &COpenGLDrawer::SignalActivated, this, &COglViewer::SlotActivated);
        // Signal to signal: the mode passes through the pane unchanged, with no slot of its own.
        connect(m_pDrawer, &COpenGLDrawer::SignalMode, this, &COglViewer::SignalModeOut);
        connect(this, &COglViewer::SignalModeIn, m_pDrawer, &COpenGLDrawer::SlotMode);
        connect(m_pDrawer, &COpenGLDrawer::SignalPopupMenu, this, &COglViewer::SignalPopupMenu);
        connect(m_pDrawer, &COpenGLDrawer::SignalPointSelected, this, &COglViewer::SignalPointSelected);
    } else {
        // Null for signal and slot removes whatever connections run between the two objects, in
        // either direction, including ones made outside this method.
        disconnect(m_pDrawer, nullptr, this, nullptr);
        disconnect(this, nullptr, m_pDrawer, nullptr);
    }
}

// The link flag gates only what leaves the pane. Changes arriving through SignalCameraChangeIn
// reach the drawer regardless, so a sender must check IsLinked itself if unlinked panes are to
// stay put.
void COglViewer::SlotCameraChangeOut(CameraOperator_e eKind, SCameraOperator qOperator)
{
    if (m_bLinked)
        emit SignalCameraChangeOut(m_nViewKey, eKind, qOperator);
}

void COglViewer::SlotActivated()
{
    emit SignalActivated(m_nViewKey);
}

// Needs to be triggered by one of the menu actions, as sender() tells which. An action is in just
// one list and gives -1 in the other: for the sixth vertical action i is -1 and j is 5, so the
// signal carries Vertical and max(-1, 5) = 5.
void COglViewer::SlotPlotterSplit()
{
    QAction* pAction = qobject_cast<QAction*>(sender());
    const int i = m_qHPlotterActions.indexOf(pAction);
    const int j = m_qVPlotterActions.indexOf(pAction);
    emit SignalSplit(m_nViewKey, i == -1 ? Qt::Vertical : Qt::Horizontal, ViewSplitPlotter, std::max(i, j));
}

void COglViewer::SlotUpdateTimeHistoryEnabled()
{
    // With no function installed the count is 1, which leaves the action disabled: a time history
    // needs at least two steps.
    const qint64 nSteps = ActiveTimeCount() ? ActiveTimeCount()(m_nViewId) : 1;
    for (QList<QAction*>* pList : {&m_qHPlotterActions, &m_qVPlotterActions})
        if (pList->size() > 6)
            (*pList)[6]->setEnabled(nSteps > 1);
}

void COglViewer::on_m_pLinkViewB_clicked()
{
    SetLinked(!m_bLinked);
}

void COglViewer::on_m_pExpandViewB_clicked()
{
    ToggleExpanded();
}

void COglViewer::on_m_pCloseViewB_clicked()
{
    emit SignalClose(m_nViewKey);
}

// The last argument is an analysis kind and has a meaning only for plotter splits; the empty,
// instance and copy splits pass 0.
void COglViewer::on_actionHEmpty_triggered() { emit SignalSplit(m_nViewKey, Qt::Horizontal, ViewSplitEmpty, 0); }
void COglViewer::on_actionVEmpty_triggered() { emit SignalSplit(m_nViewKey, Qt::Vertical, ViewSplitEmpty, 0); }
void COglViewer::on_actionHInstance_triggered() { emit SignalSplit(m_nViewKey, Qt::Horizontal, ViewSplitInstance, 0); }
void COglViewer::on_actionVInstance_triggered() { emit SignalSplit(m_nViewKey, Qt::Vertical, ViewSplitInstance, 0); }
void COglViewer::on_actionHCopy_triggered() { emit SignalSplit(m_nViewKey, Qt::Horizontal, ViewSplitCopy, 0); }
void COglViewer::on_actionVCopy_triggered() { emit SignalSplit(m_nViewKey, Qt::Vertical, ViewSplitCopy, 0); }
// Here 0 does count: it selects the first analysis kind, "Custom Table".
void COglViewer::on_actionVPlotter_triggered() { emit SignalSplit(m_nViewKey, Qt::Vertical, ViewSplitPlotter, 0); }
void COglViewer::on_actionHPlotter_triggered() { emit SignalSplit(m_nViewKey, Qt::Horizontal, ViewSplitPlotter, 0); }

QJsonObject COglViewer::WriteViewState() const
{
    const SCameraState s = GetCameraOperator();
    QJsonObject qCamera;
    qCamera["projectionMatrix"] = MatrixToJson(s.m_qProjectionMatrix);
    qCamera["viewMatrix"] = MatrixToJson(s.m_qViewMatrix);
    // Stored as position and size, while SaveViewState stores the corners; the two forms are not
    // interchangeable.
    qCamera["rect"] = QJsonArray{s.m_qRect.x(), s.m_qRect.y(), s.m_qRect.width(), s.m_qRect.height()};
    qCamera["viewCenter"] = QJsonArray{s.m_dCenterX, s.m_dCenterY};
    qCamera["viewSize"] = QJsonArray{s.m_dWidth, s.m_dHeight};
    const DVector3D& p = m_pDrawer->GetRotationPoint();
    QJsonObject qState;
    qState["camera"] = qCamera;
    qState["rotationPoint"] = QJsonArray{p.x, p.y, p.z};
    return qState;
}

namespace {

// A camera entry of a display file that no view can use: left out, and
// listed with what else the file's read left out.
void RefuseCameraEntry(const char* szKey, const QJsonArray& a, const char* szWhy)
{
    // Seventeen significant digits identify a double exactly, so the message shows the refused
    // value itself; entries that are no numbers appear as a question mark.
    QStringList qValues;
    for (const QJsonValue& v : a)
        qValues << (v.isDouble() ? QString::number(v.toDouble(), 'g', 17) : QStringLiteral("?"));
    const QString sLine = QString("View display state: camera %1 [%2] %3, ignored")
                              .arg(QLatin1String(szKey), qValues.join(", "), QLatin1String(szWhy));
    CDebugLog::Instance().Print(sLine, 0);
    DroppedEntries::Note(sLine);
}

} // namespace

// Entries are judged one by one: a refused one takes its fallback and the others still apply. The
// result is true in either case, so refusals show only in the log and the list of dropped entries.
// Without a "camera" key the drawer's camera is untouched.
bool COglViewer::ReadViewState(const QJsonObject& qState)
{
    if (qState.contains("camera")) {
        const QJsonObject qCamera = qState["camera"].toObject();
        SCameraState s;
        // QRect's corners are inclusive, so this is a rectangle of 1 by 1, not an empty one. It
        // stays in place when "rect" is absent or refused.
        s.m_qRect = QRect(QPoint(0, 0), QPoint(0, 0));
        if (qCamera.contains("projectionMatrix"))
            s.m_qProjectionMatrix = MatrixFromJson(qCamera["projectionMatrix"].toArray());
        if (qCamera.contains("viewMatrix"))
            s.m_qViewMatrix = MatrixFromJson(qCamera["viewMatrix"].toArray());
        if (qCamera.contains("rect")) {
            // A viewport: whole numbers, its width and height positive.
            const QJsonArray a = qCamera["rect"].toArray();
            double d[4] = {};
            bool bValid = a.size() == 4;
            for (int i = 0; i < 4 && bValid; ++i) {
                // The range test comes before the cast to int, which is undefined for a double out
                // of range. [0, 0, 800, 600] passes; [0, 0, 800, 0] fails on its height and [0.5,
                // 0, 800, 600] on its fraction. A negative x or y is accepted.
                d[i] = a[i].toDouble(std::nan(""));
                bValid = a[i].isDouble() && std::floor(d[i]) == d[i] && std::fabs(d[i]) <= double(INT_MAX)
                    && (i < 2 || d[i] > 0);
            }
            if (bValid)
                s.m_qRect = QRect(int(d[0]), int(d[1]), int(d[2]), int(d[3]));
            else
                RefuseCameraEntry("rect", a, "is no rectangle of whole numbers with a positive width and height");
        }
        // Takes both numbers or neither, so a half-valid pair never mixes with the fallback: 0 for
        // the centre, -1 for the size.
        const auto fnPair = [&](const char* szKey, double& dA, double& dB, double dUnset) {
            const QJsonArray a = qCamera[QLatin1String(szKey)].toArray();
            if (a.size() == 2 && a[0].isDouble() && a[1].isDouble() && std::isfinite(a[0].toDouble())
                && std::isfinite(a[1].toDouble())) {
                dA = a[0].toDouble();
                dB = a[1].toDouble();
            } else {
                RefuseCameraEntry(szKey, a, "is no pair of finite numbers");
                dA = dB = dUnset;
            }
        };
        if (qCamera.contains("viewCenter"))
            fnPair("viewCenter", s.m_dCenterX, s.m_dCenterY, 0.0);
        if (qCamera.contains("viewSize"))
            fnPair("viewSize", s.m_dWidth, s.m_dHeight, -1.0);
        SetCameraOperator(s, -1);
    }
    if (qState.contains("rotationPoint")) {
        const QJsonArray a = qState["rotationPoint"].toArray();
        // Fewer than three entries put the rotation point at the origin, and a component that is
        // no number reads as 0.
        m_pDrawer->SetRotationPointQuiet(a.size() >= 3 ? DVector3D(a[0].toDouble(), a[1].toDouble(), a[2].toDouble())
                                                       : DVector3D(0, 0, 0));
    }
    return true;
}

// The camera goes into a block of its own, written with its length ahead of it, so a reader can
// step over it to the rotation point. Order, types and stream version make up the format;
// RestoreViewState must change together with them.
QByteArray COglViewer::SaveViewState() const
{
    const SCameraState s = GetCameraOperator();
    QByteArray qInner;
    {
        QDataStream qStream(&qInner, QIODevice::WriteOnly);
        qStream.setVersion(QDataStream::Qt_5_15);
        WriteMatrix(qStream, s.m_qProjectionMatrix);
        WriteMatrix(qStream, s.m_qViewMatrix);
        // Right and bottom are inclusive: a rectangle 800 wide starting at 0 is written with right
        // = 799.
        qStream << qint32(s.m_qRect.left()) << qint32(s.m_qRect.top()) << qint32(s.m_qRect.right())
                << qint32(s.m_qRect.bottom());
        qStream << s.m_dCenterX << s.m_dCenterY << s.m_dWidth << s.m_dHeight;
    }
    QByteArray qData;
    QDataStream qStream(&qData, QIODevice::WriteOnly);
    qStream.setVersion(QDataStream::Qt_5_15);
    const DVector3D& p = m_pDrawer->GetRotationPoint();
    qStream << qInner << p.x << p.y << p.z;
    return qData;
}

bool COglViewer::RestoreViewState(const QByteArray& qData)
{
    QDataStream qStream(qData);
    qStream.setVersion(QDataStream::Qt_5_15);
    QByteArray qInner;
    qStream >> qInner;
    SCameraState s;
    {
        QDataStream qIn(qInner);
        qIn.setVersion(QDataStream::Qt_5_15);
        s.m_qProjectionMatrix = ReadMatrix(qIn);
        s.m_qViewMatrix = ReadMatrix(qIn);
        qint32 l = 0, t = 0, r = 0, b = 0;
        qIn >> l >> t >> r >> b;
        s.m_qRect = QRect(QPoint(l, t), QPoint(r, b));
        qIn >> s.m_dCenterX >> s.m_dCenterY >> s.m_dWidth >> s.m_dHeight;
        // The status covers all reads of the block, the matrices included. Returning here also
        // skips the rotation point, so nothing of the drawer's view has changed.
        if (qIn.status() != QDataStream::Ok)
            return true; // a short block leaves the camera as it is
        // Valid means left <= right and top <= bottom. A null QRect, stored as 0, 0, -1, -1, fails
        // this and becomes the same 1 by 1 fallback that ReadViewState uses.
        if (!s.m_qRect.isValid()) {
            RefuseCameraEntry("rect", QJsonArray{l, t, r, b}, "(left, top, right, bottom) is no rectangle");
            s.m_qRect = QRect(QPoint(0, 0), QPoint(0, 0));
        }
        // Centre and size are judged together: one number that is not finite resets all four,
        // whereas ReadViewState checks the two pairs separately.
        if (!std::isfinite(s.m_dCenterX) || !std::isfinite(s.m_dCenterY) || !std::isfinite(s.m_dWidth)
            || !std::isfinite(s.m_dHeight)) {
            RefuseCameraEntry("view", QJsonArray{s.m_dCenterX, s.m_dCenterY, s.m_dWidth, s.m_dHeight},
                              "(centre and size) is no set of finite numbers");
            s.m_dCenterX = s.m_dCenterY = 0.0;
            s.m_dWidth = s.m_dHeight = -1.0;
        }
    }
    SetCameraOperator(s, -1);
    double x = 0.0, y = 0.0, z = 0.0;
    qStream >> x >> y >> z;
    // If the three numbers are cut short, the camera set above stays and the drawer keeps its
    // former rotation point.
    if (qStream.status() == QDataStream::Ok)
        m_pDrawer->SetRotationPointQuiet(DVector3D(x, y, z));
    return true;
}
