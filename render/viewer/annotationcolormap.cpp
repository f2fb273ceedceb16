/*
 * Lays out, paints, edits and persists a colour-bar legend tied to a drawable by its id.
 * UpdateLayout measures the texts and stores unscaled rectangles; Draw runs it first when the
 * layout is pending, then multiplies the stored rectangles by the render scale, so painting and
 * hit testing share one geometry. The drawable is looked up again at each use, and without it
 * nothing is laid out, painted or hit. ReadDisplayState decodes into a copy and assigns it as its
 * last step, so a refused record leaves the legend as it was.
 */
#include "render/viewer/annotationcolormap.h"

#include "core/checkeddecode.h"
#include "core/debuglog.h"
#include "core/droppedentries.h"
#include "core/item.h"
#include "core/userprompt.h"
#include "render/colormap/colormapdialog.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/selectable/packselectable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/surfaceselectable.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QDataStream>
#include <QDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// A font in a version-19 stream ends with the list of its family names, and
// the stream reserves room for the list's count before reading a single
// name. The count is found past the family and style names and 31 bytes of
// fixed fields and checked against the bytes left (each name takes at least
// its 4-byte length), so that a damaged count is refused instead of sizing
// an allocation.
bool LegendFontFitsRecord(QDataStream& s)
{
    QIODevice* pDevice = s.device();
    if (!pDevice)
        return false;
    // Peeking leaves the device where it stands, so the font can still be read from its first byte
    // after the check.
    const QByteArray q = pDevice->peek(pDevice->bytesAvailable());
    qint64 nOffset = 0;
    auto ReadLength = [&q, &nOffset](quint32& n) {
        // The offset has 64 bits, so a damaged length near 4 GiB carries it past the end, where
        // the next ReadLength fails, instead of wrapping round.
        if (nOffset + 4 > q.size())
            return false;
        n = qFromBigEndian<quint32>(q.constData() + nOffset);
        nOffset += 4;
        return true;
    };
    for (int i = 0; i < 2; ++i) {
        quint32 nBytes = 0;
        if (!ReadLength(nBytes))
            return false;
        // A string is streamed as its byte length and then its data. The length 0xffffffff marks a
        // null string, which has no data to skip.
        if (nBytes != 0xffffffffu)
            nOffset += nBytes;
    }
    constexpr qint64 FixedFontBytes = 31;
    nOffset += FixedFontBytes;
    quint32 nFamilies = 0;
    if (!ReadLength(nFamilies))
        return false;
    // With 10 bytes left, a count of 2 passes (8 bytes) and a count of 3 is refused (12 bytes).
    return qint64(nFamilies) * 4 <= q.size() - nOffset;
}

// Rounds to the nearest integer, halves away from zero.
int LegendRound(double d)
{
    return int(std::round(d));
}

// A rectangle with both corners multiplied by the scale.
QRect LegendScaled(const QRect& q, double dScale)
{
    if (dScale == 1.0)
        return q;
    // The right and bottom of a QRect are inclusive, so the width does not scale exactly: left 10
    // and width 20 give right 29, which at scale 2 becomes 20 to 58, a width of 39.
    return QRect(QPoint(LegendRound(q.left() * dScale), LegendRound(q.top() * dScale)),
                 QPoint(LegendRound(q.right() * dScale), LegendRound(q.bottom() * dScale)));
}

// The text drawn from the rectangle's left edge, its baseline one ascent of
// the painter's font below the rectangle's top.
void LegendText(QPainter* pPainter, const QRect& qRect, const QString& sText)
{
    pPainter->drawText(QPoint(qRect.left(), qRect.top() + pPainter->fontMetrics().ascent()), sText);
}

QString VariableNameOf(qint64 nVariableId)
{
    // The id -1 stands for no variable, and an id the manager does not know gives the same empty
    // name.
    if (nVariableId == -1)
        return QString();
    const IVariable* p = CVariableManager::Instance()->GetVariable(nVariableId);
    return p ? p->GetName() : QString();
}

} // namespace

CAnnotationColormap::CAnnotationColormap() = default;
CAnnotationColormap::~CAnnotationColormap() = default;

void CAnnotationColormap::SetDrawableId(qint64 nId)
{
    m_nDrawableId = nId;
    // The stored rectangles were measured for the former drawable's texts. Measuring again waits
    // for the next Draw or UpdateLayout.
    m_Layout.m_bPending = true;
}

IDrawable* CAnnotationColormap::GetDrawable() const
{
    return m_nDrawableId == -1 ? nullptr : CDrawableManager::Instance()->GetDrawable(m_nDrawableId);
}

QRect CAnnotationColormap::GetRect() const
{
    // An empty rectangle contains no point, so a legend without its drawable cannot be hit. The
    // frame rectangle includes the 5-pixel margin that m_qSize leaves out.
    return GetDrawable() ? m_qFrameRect : QRect();
}

void CAnnotationColormap::SetPosition(const QPoint& qPosition)
{
    CAnnotation::SetPosition(qPosition);
    // The rectangles hold absolute window positions, so a move has to rebuild them at once for
    // GetRect to follow the mouse before the next Draw.
    UpdateLayout();
}

QString CAnnotationColormap::GetTitleText() const
{
    if (!m_sTitle.isEmpty())
        return m_sTitle;
    const IDrawable* p = GetDrawable();
    return p ? VariableNameOf(p->GetScalarVariableId()) : QString();
}

QStringList CAnnotationColormap::GetLabelTexts(int nCount) const
{
    QStringList qTexts;
    const IDrawable* p = GetDrawable();
    if (!p || nCount < 1)
        return qTexts;
    const QPair<double, double> qRange = p->GetColormapRange();
    const char cFormat = m_nNumberFormat == 0 ? 'f' : 'E';
    const int nDigits = int(std::clamp<qint64>(m_nDecimals, 0, MaxDigits));
    for (int i = 0; i < nCount; ++i) {
        // Labels run from the low end of the range to the high end: 0 to 10 with three labels
        // gives 0, 5 and 10. A single label shows the middle, 5, and must not reach the division
        // by nCount - 1.
        const double v = nCount == 1 ? (qRange.first + qRange.second) * 0.5
                                     : qRange.first + (double(i) / double(nCount - 1)) * (qRange.second - qRange.first);
        qTexts << QString::number(v, cFormat, nDigits);
    }
    return qTexts;
}

// The first case that fits wins: the legend's own text, a computational surface, a coordinate
// plane, the item's text, then a kind word. The order matters, because a surface or plane that
// also has an item is named by its geometry and not by the item.
QString CAnnotationColormap::ComposeSubtitle(const IDrawable* pDrawable) const
{
    if (!m_sSubtitle.isEmpty())
        return m_sSubtitle;
    ISelectable* s = pDrawable->GetSelectable();
    if (!s)
        return QString();
    const CItem* pItem = nullptr;
    if (s->GetSimulationId() != -1 && s->GetItemId() != -1)
        if (const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(s->GetSimulationId()))
            pItem = pSimulation->FindItem(s->GetItemId(), -1);

    if (dynamic_cast<CSurfaceSelectable*>(s) && !dynamic_cast<CFaceSelectable*>(s)) {
        const QString c0 = s->GetColumnText(0), c1 = s->GetColumnText(1), c2 = s->GetColumnText(2);
        // Column texts A, K and 5 give "A K=5", and without the first column "K=5". If the second
        // or third is empty, the first stands alone.
        QString sName = c0;
        if (!c1.isEmpty() && !c2.isEmpty())
            sName = c0.isEmpty() ? QString("%1=%2").arg(c1, c2) : QString("%1 %2=%3").arg(c0, c1, c2);
        return sName.isEmpty() ? QString("Computational Surface") : QString("Computational Surface — %1").arg(sName);
    }
    DVector3D dNormal;
    double dValue = 0.0;
    if (ViewerServices().CoordinatePlane(s, dNormal, dValue)) {
        // A normal counts as lying along an axis when its largest component makes up 99 % of the
        // sum of all three: (0, 0.005, 1) gives 0.995 and passes, (0, 0.02, 1) gives 0.98 and does
        // not. The test of the sum is needed because a zero normal would otherwise pass as 0 >= 0.
        const double a = std::fabs(dNormal.x), b = std::fabs(dNormal.y), c = std::fabs(dNormal.z);
        const double m = std::max({a, b, c});
        if (a + b + c > 0 && m >= 0.99 * (a + b + c)) {
            // Exact comparison works here, as m is a copy of one of the three, and two equal
            // largest components cannot have passed the 99 % test.
            const QString sAxis = m == a ? "X" : (m == b ? "Y" : "Z");
            return QString("Coordinate Surface — %1=%2").arg(sAxis, QString::number(dValue, 'g', 6));
        }
        return QString("Coordinate Surface");
    }
    if (pItem)
        return pItem->GetDisplayText();

    // Derived selectables without an item: a kind word, numbered when the
    // view holds several of the kind. The kinds that are QObjects are known
    // by their class names, the packs by their types.
    static const char* const sKinds[][2] = {{"CISOSurfaceSelectable", "Iso Surface"},
                                            {"CStreamlineSelectable", "Streamline"},
                                            {"CExtremePointSelectable", "Extreme Point"}};
    QString sKind;
    if (const auto* pObject = dynamic_cast<const QObject*>(s)) {
        // inherits also accepts the name of a base class, so the first matching row of the table
        // decides.
        for (const auto& k : sKinds)
            if (pObject->inherits(k[0])) {
                sKind = k[1];
                break;
            }
    } else if (dynamic_cast<const CCellPackSelectable*>(s)) {
        sKind = "Cell Pack";
    } else if (dynamic_cast<const CPolygonPackSelectable*>(s)) {
        sKind = "Polygon Pack";
    }
    // A QObject of a kind not in the table also ends here, since the pack tests are not tried for
    // it.
    if (sKind.isEmpty())
        sKind = s->GetColumnText(0);
    // The number is the selectable's place, counted from 1, among those of the same view,
    // simulation and mask: the second of three reads "Iso Surface 2", a lone one has no number. It
    // is not stored, so it can change when that list does.
    if (s->GetMask() > 0) {
        const QList<ISelectable*> qKind =
            CSelectableManager::Instance()->GetSelectablesByMask(s->GetViewId(), s->GetSimulationId(), s->GetMask());
        const int k = qKind.indexOf(s);
        if (qKind.size() > 1 && k >= 0)
            return QString("%1 %2").arg(sKind).arg(k + 1);
    }
    return sKind;
}

// Stacks title, subtitle and bar downwards from m_qPosition, with the labels to the right of the
// bar. A hidden part keeps height, width and gap at 0 and so takes no room. Without a drawable the
// old rectangles and the pending flag stay as they are.
void CAnnotationColormap::UpdateLayout()
{
    const IDrawable* pDrawable = GetDrawable();
    if (!pDrawable)
        return;
    const QPoint p = m_qPosition;
    int tH = 0, tW = 0, tG = 0;
    if (m_bTitleVisible) {
        const QFontMetrics qMetrics(m_qTitleFont);
        tH = qMetrics.height();
        tW = qMetrics.horizontalAdvance(GetTitleText());
        tG = 8;
    }
    // Kept so that Draw paints the very text that was measured here, without composing it again.
    m_Layout.m_sShownSubtitle = ComposeSubtitle(pDrawable);
    int sH = 0, sW = 0, sG = 0;
    if (m_bSubtitleVisible) {
        const QFontMetrics qMetrics(m_qSubtitleFont);
        sH = qMetrics.height();
        sW = qMetrics.horizontalAdvance(m_Layout.m_sShownSubtitle);
        sG = 8;
    }
    // Labels are laid out for counts the legend can hold; a larger count (a
    // record never carries one) is laid out as the largest.
    const int n = int(std::clamp<qint64>(m_nLabelCount, 0, MaxRecordCount));
    int lH = 0, lW = 0, lG = 0, lB = 0;
    if (m_bLabelVisible) {
        const QFontMetrics qMetrics(m_qLabelFont);
        lH = qMetrics.height();
        lG = 5;
        if (n < 1) {
            lB = 5;
        } else {
            for (const QString& sLabel : GetLabelTexts(n))
                lW = std::max(lW, qMetrics.horizontalAdvance(sLabel) + 3);
            lB = lW + 5;
        }
    }
    const int nBarWidth = m_qBarSize.width(), nBarHeight = m_qBarSize.height();
    // Half a label is added below the bar because the lowest label is centred on the bar's end. A
    // bar of 20 x 200, a title 60 wide and 16 high, no subtitle and labels with lW 43 and height
    // 12 give lB 48, W 68, Hh 24 and H 230.
    const int W = std::max({tW, sW, lB + nBarWidth});
    const int Hh = tH + tG + sH + sG;
    const int H = nBarHeight + Hh + lH / 2;
    m_qSize = QSize(W, H);
    m_qTitleRect = QRect(p.x(), p.y(), W, tH);
    m_qSubtitleRect = QRect(p.x(), p.y() + tH + tG, W, sH);
    m_qBarRect = QRect(p.x(), p.y() + Hh, nBarWidth, nBarHeight);
    m_qFrameRect = QRect(p.x() - 5, p.y() - 5, W + 10, H + 10);
    m_qLabelRects.clear();
    if (n > 0) {
        m_qLabelRects.reserve(n);
        // A and B are the tops of labels centred on the bar's upper and lower ends. The first
        // label, the lowest value, goes to B. With p.y() 50, Hh 24, label height 12 and a bar of
        // 200, A is 68 and B 268, so three labels start at 268, 168 and 68, and a single one at
        // 168.
        const int A = p.y() + Hh - lH / 2;
        const int B = A + nBarHeight;
        for (int i = 0; i < n; ++i) {
            const int nTop = n == 1 ? (A + B) / 2 : B - int(double(i) * double(nBarHeight) / double(n - 1));
            m_qLabelRects.append(QRect(p.x() + nBarWidth + lG, nTop, lW + 3, lH));
        }
    }
    m_Layout.m_bPending = false;
}

void CAnnotationColormap::Draw(QPainter* pPainter)
{
    IDrawable* pDrawable = GetDrawable();
    if (!pDrawable || !pPainter)
        return;
    if (m_Layout.m_bPending)
        UpdateLayout();
    const qint64 nVariableId = pDrawable->GetScalarVariableId();
    // A legend without a known variable, or for a drawable in its geometric colour, has no scale
    // to show. The painter is still untouched here, so nothing needs restoring.
    if (nVariableId == -1 || !CVariableManager::Instance()->GetVariable(nVariableId) || pDrawable->IsGeometricColor())
        return;
    const SColormap qColormap = pDrawable->GetColormap();
    const QString sTitle = GetTitleText();
    const double k = GetRenderScale();

    // DrawFrame and the text passes change font, brush and pen. They are put back at the end, so a
    // return added in between would leak them to whatever is painted next.
    const QFont qSavedFont = pPainter->font();
    const QBrush qSavedBrush = pPainter->brush();
    const QPen qSavedPen = pPainter->pen();
    pPainter->setFont(ScaleFont(qSavedFont, k));

    DrawFrame(pPainter, LegendScaled(m_qFrameRect, k), k);

    const QRect qBar = LegendScaled(m_qBarRect, k);
    const int hb = qBar.bottom() - qBar.top() + 1;
    const int nPixmapHeight = int(k * hb);
    // A bar without width or height, which ReadDisplayState accepts, is skipped while the frame
    // and texts are still painted.
    if (hb > 0 && qBar.width() > 0 && nPixmapHeight > 0)
        pPainter->drawPixmap(QRect(qBar.left(), qBar.top(), qBar.right() - qBar.left() + 1, hb),
                             qColormap.CreatePixmap(nPixmapHeight));

    // Built from the saved pen, because DrawFrame has already widened the painter's own: a width
    // of 1 at scale 2 must give 2, not 4.
    QPen qTextPen(qSavedPen);
    qTextPen.setWidthF(qSavedPen.widthF() * k);
    qTextPen.setStyle(Qt::SolidLine);
    if (m_bTitleVisible) {
        qTextPen.setColor(m_qTitleColor);
        pPainter->setPen(qTextPen);
        pPainter->setFont(ScaleFont(m_qTitleFont, k));
        LegendText(pPainter, LegendScaled(m_qTitleRect, k), sTitle);
    }
    if (m_bSubtitleVisible) {
        qTextPen.setColor(m_qSubtitleColor);
        pPainter->setPen(qTextPen);
        pPainter->setFont(ScaleFont(m_qSubtitleFont, k));
        LegendText(pPainter, LegendScaled(m_qSubtitleRect, k), m_Layout.m_sShownSubtitle);
    }
    if (m_bLabelVisible) {
        qTextPen.setColor(m_qLabelColor);
        pPainter->setPen(qTextPen);
        pPainter->setFont(ScaleFont(m_qLabelFont, k));
        // One text is asked for per stored rectangle, and GetLabelTexts returns that many or none,
        // so the index below stays in range.
        const QStringList qTexts = GetLabelTexts(m_qLabelRects.size());
        for (int i = 0; i < qTexts.size(); ++i)
            LegendText(pPainter, LegendScaled(m_qLabelRects[i], k), qTexts[i]);
    }
    pPainter->setFont(qSavedFont);
    pPainter->setBrush(qSavedBrush);
    pPainter->setPen(qSavedPen);
}

bool CAnnotationColormap::Edit(QWidget*)
{
    IDrawable* pDrawable = GetDrawable();
    ISelectable* s = pDrawable ? pDrawable->GetSelectable() : nullptr;
    // A missing drawable, selectable or simulation ends the edit before the selection is touched.
    if (!s)
        return false;
    const qint64 nViewId = s->GetViewId(), nSimulationId = s->GetSimulationId();
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return false;
    CSelectableManager* pManager = CSelectableManager::Instance();
    // The selection is set before the dialog is set up. When this is the legend the simulation
    // holds for the view, all the displayed selectables are selected; otherwise just the legend's
    // own is.
    if (pSimulation->GetAnnotationColormap(nViewId, false) == this) {
        for (ISelectable* p : pManager->GetDisplayedSelectables(nViewId, nSimulationId, -2))
            p->SetSelected(true);
    } else {
        pManager->SelectSingle(nViewId, nSimulationId, s);
    }
    CColormapDialog qDialog;
    qDialog.Setup(nViewId, nSimulationId, false);
    qDialog.ShowLegendTab();
    return UserPrompt()->RunDialog(qDialog) == QDialog::Accepted;
}

QByteArray CAnnotationColormap::WriteDisplayState() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s.setVersion(AnnotationStreamVersion);
    // The base record goes in as a byte array with its own length, so the reader can hand it whole
    // to the base class. The number of label rectangles precedes them, so that it can be checked
    // before room is reserved.
    s << CAnnotation::WriteDisplayState() << m_nDrawableId << m_qFrameRect << m_qBarRect << m_qTitleRect
      << m_qSubtitleRect << qint32(m_qLabelRects.size());
    for (const QRect& q : m_qLabelRects)
        s << q;
    s << m_bTitleVisible << m_sTitle << m_qTitleFont << m_qTitleColor << m_bSubtitleVisible << m_sSubtitle
      << m_qSubtitleFont << m_qSubtitleColor << m_bLabelVisible << m_nLabelCount << m_qLabelFont << m_qLabelColor
      << qint64(m_nNumberFormat) << m_nDecimals << m_qBarSize;
    return qData;
}

bool CAnnotationColormap::ReadDisplayState(const QByteArray& qData)
{
    // An empty record resets the base fields alone; title, fonts, labels and bar keep their
    // values.
    if (qData.isEmpty())
        return CAnnotation::ReadDisplayState(qData);
    auto Refuse = [&qData](const QString& sWhy) {
        const QString sLine =
            QString("Legend record of %1 bytes is short or damaged (%2), not applied").arg(qData.size()).arg(sWhy);
        CDebugLog::Instance().Print(sLine, 0);
        DroppedEntries::Note(sLine);
        return false;
    };
    constexpr qint64 RectBytes = 16;
    QDataStream s(qData);
    s.setVersion(AnnotationStreamVersion);
    CAnnotationColormap q(*this);
    QByteArray qBase;
    s >> qBase;
    if (s.status() != QDataStream::Ok)
        return Refuse("base record");
    // The qualified name bypasses the virtual call, which would come back to this function with
    // the base record.
    if (!q.CAnnotation::ReadDisplayState(qBase))
        return Refuse("base record");
    qint32 nRects = 0;
    s >> q.m_nDrawableId >> q.m_qFrameRect >> q.m_qBarRect >> q.m_qTitleRect >> q.m_qSubtitleRect >> nRects;
    if (s.status() != QDataStream::Ok)
        return Refuse("rectangles");
    // Checked before reserve, so a damaged count cannot size the list. A QRect is streamed as four
    // 4-byte integers, so 3 rectangles need 48 bytes still unread.
    if (nRects < 0 || nRects > MaxRecordCount || qint64(nRects) * RectBytes > s.device()->bytesAvailable())
        return Refuse(QString("label rectangle count %1").arg(nRects));
    q.m_qLabelRects.clear();
    q.m_qLabelRects.reserve(nRects);
    for (qint32 i = 0; i < nRects; ++i) {
        QRect r;
        s >> r;
        q.m_qLabelRects.append(r);
    }
    qint64 nFormat = 0;
    auto ReadFont = [&s](QFont& qFont) {
        // Marking the stream corrupt keeps the font from being read, and since the first error
        // stays, the single status check after the settings refuses the record.
        if (s.status() == QDataStream::Ok && !LegendFontFitsRecord(s))
            s.setStatus(QDataStream::ReadCorruptData);
        if (s.status() == QDataStream::Ok)
            s >> qFont;
    };
    s >> q.m_bTitleVisible >> q.m_sTitle;
    ReadFont(q.m_qTitleFont);
    ReadCheckedColor(s, q.m_qTitleColor);
    s >> q.m_bSubtitleVisible >> q.m_sSubtitle;
    ReadFont(q.m_qSubtitleFont);
    ReadCheckedColor(s, q.m_qSubtitleColor);
    s >> q.m_bLabelVisible >> q.m_nLabelCount;
    ReadFont(q.m_qLabelFont);
    ReadCheckedColor(s, q.m_qLabelColor);
    s >> nFormat >> q.m_nDecimals >> q.m_qBarSize;
    if (s.status() != QDataStream::Ok)
        return Refuse("settings");
    // The stream status shows only that the bytes could be read. The limits here and below keep
    // wild numbers out of the layout arithmetic and the number formatting.
    if (q.m_nLabelCount < 0 || q.m_nLabelCount > MaxRecordCount)
        return Refuse(QString("label count %1").arg(q.m_nLabelCount));
    if (q.m_qBarSize.width() < 0 || q.m_qBarSize.width() > MaxRecordCount || q.m_qBarSize.height() < 0
        || q.m_qBarSize.height() > MaxRecordCount)
        return Refuse(QString("bar size %1 x %2").arg(q.m_qBarSize.width()).arg(q.m_qBarSize.height()));
    if (q.m_nDecimals < 0 || q.m_nDecimals > MaxDigits)
        return Refuse(QString("digits %1").arg(q.m_nDecimals));
    q.m_nNumberFormat = qint32(nFormat);
    *this = q;
    return true;
}
