// The display state of CDrawable in its JSON and byte forms.
#include "render/drawable/drawable.h"

#include "core/checkeddecode.h"
#include "core/nametables.h"
#include "core/streambytes.h"
#include "core/debuglog.h"
#include "core/droppedentries.h"
#include "render/drawable/drawableservices.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr int MaxDisplayType = 6;

QJsonArray Pair(double a, double b)
{
    return QJsonArray{a, b};
}

QJsonArray ColorArray(const QColor& q)
{
    return QJsonArray{q.redF(), q.greenF(), q.blueF(), q.alphaF()};
}

QJsonArray PointArray(const DVector3D& p)
{
    return QJsonArray{p.x, p.y, p.z};
}

void ReadBool(const QJsonObject& o, const char* sKey, bool& b)
{
    const QJsonValue v = o.value(QLatin1String(sKey));
    if (v.isBool())
        b = v.toBool();
}

// The flag the key gives, else bNow (for flags that share bytes).
bool ReadFlag(const QJsonObject& o, const char* sKey, bool bNow)
{
    ReadBool(o, sKey, bNow);
    return bNow;
}

void RefuseText(const QString& sWhat);

// The JSON text of a value, for the list of what was left out.
QString ValueText(const QJsonValue& v)
{
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isString())
        return QString("\"%1\"").arg(v.toString());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.isArray() ? QStringLiteral("an array") : v.isObject() ? QStringLiteral("an object") : QStringLiteral("null");
}

// A whole number within the int range; a present value that is none is
// refused and listed.
bool ReadInt(const QJsonObject& o, const char* sKey, qint64& n)
{
    if (!o.contains(QLatin1String(sKey)))
        return false;
    const QJsonValue v = o.value(QLatin1String(sKey));
    const double d = v.toDouble();
    if (!v.isDouble() || !(d >= double(INT_MIN) && d <= double(INT_MAX)) || std::floor(d) != d) {
        RefuseText(QString("%1 %2 is no whole number from %3 to %4")
                       .arg(QLatin1String(sKey), ValueText(v))
                       .arg(INT_MIN)
                       .arg(INT_MAX));
        return false;
    }
    n = qint64(d);
    return true;
}

// A range a dialog can set: two finite numbers, the first not above the
// second.
bool IsRange(double dMin, double dMax)
{
    return std::isfinite(dMin) && std::isfinite(dMax) && dMin <= dMax;
}

// The threshold's pair: finite numbers (its first above its second is the
// threshold never set).
bool IsThresholdRange(double dMin, double dMax)
{
    return std::isfinite(dMin) && std::isfinite(dMax);
}

// A range read as a pair; false (refused and listed) when it is none.
bool ReadRange(const QJsonObject& o, const char* szKey, QPair<double, double>& qRange, bool bOrdered = true)
{
    const QJsonValue v = o.value(QLatin1String(szKey));
    const QJsonArray a = v.toArray();
    if (v.isArray() && a.size() == 2 && a.at(0).isDouble() && a.at(1).isDouble()
        && (bOrdered ? IsRange(a.at(0).toDouble(), a.at(1).toDouble())
                     : IsThresholdRange(a.at(0).toDouble(), a.at(1).toDouble()))) {
        qRange = qMakePair(a.at(0).toDouble(), a.at(1).toDouble());
        return true;
    }
    QStringList qValues;
    for (const QJsonValue& e : a)
        qValues << ValueText(e);
    RefuseText(QString("%1 %2 is no range of two finite numbers%3")
                   .arg(QLatin1String(szKey), v.isArray() ? "[" + qValues.join(", ") + "]" : ValueText(v),
                        bOrdered ? ", the first not above the second" : ""));
    return false;
}

void RefuseRange(const char* szKey, double dMin, double dMax, bool bOrdered = true)
{
    RefuseText(QString("%1 [%2, %3] is no range of two finite numbers%4")
                   .arg(QLatin1String(szKey))
                   .arg(dMin, 0, 'g', 17)
                   .arg(dMax, 0, 'g', 17)
                   .arg(bOrdered ? ", the first not above the second" : ""));
}

void ReadDouble(const QJsonObject& o, const char* sKey, double& d)
{
    const QJsonValue v = o.value(QLatin1String(sKey));
    if (v.isDouble())
        d = v.toDouble();
}

double Element(const QJsonArray& a, int i)
{
    const QJsonValue v = a.at(i);
    return v.isDouble() ? v.toDouble() : 0.0;
}


QColor ReadColor(const QJsonValue& v)
{
    if (v.isArray() && v.toArray().size() >= 4) {
        const QJsonArray a = v.toArray();
        return QColor::fromRgbF(Element(a, 0), Element(a, 1), Element(a, 2), Element(a, 3));
    }
    return QColor();
}

DVector3D ReadPoint(const QJsonValue& v)
{
    if (v.isArray() && v.toArray().size() >= 3) {
        const QJsonArray a = v.toArray();
        return DVector3D(Element(a, 0), Element(a, 1), Element(a, 2));
    }
    return DVector3D();
}

void Refuse(const QString& sWhat, qint64 nValue)
{
    const QString sLine = QString("Drawable display state: %1 %2 out of range, ignored").arg(sWhat).arg(nValue);
    CDebugLog::Instance().Print(sLine, 0);
    DroppedEntries::Note(sLine);
}

void RefuseText(const QString& sWhat)
{
    const QString sLine = QString("Drawable display state: %1, ignored").arg(sWhat);
    CDebugLog::Instance().Print(sLine, 0);
    DroppedEntries::Note(sLine);
}

// The numbers the drawable can use, as the dialogs that set them allow:
// line thickness 0.1 to 10, opacity 0 to 1, the vector scales -30 to 30,
// the skip 0 to 10000 and the five projection planes. Both readers (display
// files and the records of simulation files) take them by these bounds.
struct SBounds
{
    double m_dMin;
    double m_dMax;
};
constexpr SBounds LineThicknessBounds{0.1, 10.0};
constexpr SBounds AlphaBounds{0.0, 1.0};
constexpr SBounds VectorScaleBounds{-30.0, 30.0};
constexpr SBounds VectorSkipBounds{0.0, 10000.0};
constexpr SBounds VectorPlaneBounds{0.0, 4.0};

// The value within its bounds is taken; another is refused and listed.
template <typename T> void TakeBounded(const char* szKey, T tValue, const SBounds& s, T& t)
{
    if (double(tValue) >= s.m_dMin && double(tValue) <= s.m_dMax)
        t = tValue;
    else
        RefuseText(QString("%1 %2 outside %3 to %4").arg(QLatin1String(szKey)).arg(tValue).arg(s.m_dMin).arg(s.m_dMax));
}

void ReadBounded(const QJsonObject& o, const char* szKey, const SBounds& s, double& d)
{
    if (!o.contains(QLatin1String(szKey)))
        return;
    const QJsonValue v = o.value(QLatin1String(szKey));
    if (v.isDouble())
        TakeBounded(szKey, v.toDouble(), s, d);
    else
        RefuseText(QString("%1 %2 is no number").arg(QLatin1String(szKey), ValueText(v)));
}

void ReadBounded(const QJsonObject& o, const char* szKey, const SBounds& s, qint64& n)
{
    qint64 nValue = 0;
    if (ReadInt(o, szKey, nValue))
        TakeBounded(szKey, nValue, s, n);
}

bool ValidDisplayType(qint64 n)
{
    return n >= 0 && n <= MaxDisplayType;
}

bool ValidContourCount(qint64 n)
{
    return n >= 1 && n <= CDrawable::MaxContourCount;
}

bool ValidColormapIndex(qint64 n)
{
    return n >= 0 && n < GetColormapNames().size();
}

// Values' bytes (numbers and flags only: no padding; a colour as its 64-bit
// RGBA), gathered for one append: a display command's signature appends a
// drawable's state for every drawable of its targets.
class CSignatureBytes
{
public:
    template <class T>
    void Put(T x)
    {
        static_assert(std::is_arithmetic<T>::value, "a number or a flag");
        Q_ASSERT(m_n + int(sizeof x) <= int(sizeof m_aBytes));
        std::memcpy(m_aBytes + m_n, &x, sizeof x);
        m_n += int(sizeof x);
    }
    void PutColor(const QColor& c) { Put(quint64(c.rgba64())); }
    void AppendTo(QByteArray& q) const { q.append(m_aBytes, m_n); }

private:
    char m_aBytes[256];
    int m_n = 0;
};

} // namespace

void IDrawable::AppendDisplaySignature(QByteArray& q) const
{
    QJsonObject o = WriteDisplayState();
    for (const char* szComputed : {"minValue", "minPoint", "maxValue", "maxPoint", "annotationColormap"})
        o.remove(QLatin1String(szComputed));
    const QByteArray qText = QJsonDocument(o).toJson(QJsonDocument::Compact);
    CSignatureBytes b;
    b.Put(qint32(qText.size()));
    b.AppendTo(q);
    q += qText;
}

// The fields of the display state (the variables by id, the colour map by
// index), in their order.
void CDrawable::AppendDisplaySignature(QByteArray& q) const
{
    // Gathered, then appended at once.
    CSignatureBytes b;
    const SLook& l = Look();
    const quint32 nFlags = quint32(m_bVisible) | quint32(m_bForceInvisible) << 1 | quint32(m_bNodeVisible) << 2 |
                           quint32(m_bDisplayOnNodes) << 3 | quint32(m_bDrawWireframe) << 4 |
                           quint32(m_bDrawShaded) << 5 | quint32(m_bDrawNodes) << 6 | quint32(m_bDrawOutlines) << 7 |
                           quint32(m_bShowHoles) << 8 | quint32(m_bDrawContours) << 9 |
                           quint32(m_bGeometricColor) << 10 | quint32(m_bThresholdEnable) << 11 |
                           quint32(SharedColormap().m_bBindToLocal) << 12;
    b.Put(nFlags);
    b.Put(qint32(m_nDisplayType));
    b.Put(qint32(l.m_nContourCount));
    b.Put(l.m_qThresholdRange.first);
    b.Put(l.m_qThresholdRange.second);
    b.PutColor(l.m_qShadeColor);
    b.Put(l.m_dLineThickness);
    b.PutColor(l.m_qWireframeColor);
    b.Put(l.m_dAlphaValue);
    b.Put(qint32(Rare().m_nVectorPlane));
    b.Put(qint32(Rare().m_nVectorSkip));
    b.Put(Rare().m_dVectorHeadScale);
    b.Put(Rare().m_dVectorBodyScale);
    b.Put(qint64(SharedColormap().m_nIndex));
    const QPair<double, double> qRange = EffectiveColormapRange();
    b.Put(qRange.first);
    b.Put(qRange.second);
    b.Put(l.m_nScalarVariableId);
    b.Put(l.m_nVectorVariableId);
    b.Put(l.m_nThresholdVariableId);
    b.Put(GetTimeCode());
    b.AppendTo(q);
}

QJsonObject CDrawable::WriteDisplayState() const
{
    const SDrawableServices& s = DrawableServices();
    QJsonObject o;
    o[QLatin1String("visible")] = m_bVisible;
    o[QLatin1String("forceInvisible")] = m_bForceInvisible;
    o[QLatin1String("nodeVisible")] = m_bNodeVisible;
    o[QLatin1String("displayOnNodes")] = m_bDisplayOnNodes;
    o[QLatin1String("displayType")] = int(m_nDisplayType);
    o[QLatin1String("drawWireframe")] = m_bDrawWireframe;
    o[QLatin1String("drawShaded")] = m_bDrawShaded;
    o[QLatin1String("drawNodes")] = m_bDrawNodes;
    o[QLatin1String("drawOutlines")] = m_bDrawOutlines;
    o[QLatin1String("showHoles")] = m_bShowHoles;
    o[QLatin1String("drawContours")] = m_bDrawContours;
    o[QLatin1String("contourCount")] = qint32(Look().m_nContourCount);
    o[QLatin1String("geometricColor")] = m_bGeometricColor;
    o[QLatin1String("thresholdEnable")] = m_bThresholdEnable;
    o[QLatin1String("thresholdRange")] = Pair(Look().m_qThresholdRange.first, Look().m_qThresholdRange.second);
    o[QLatin1String("shadeColor")] = ColorArray(Look().m_qShadeColor);
    o[QLatin1String("lineThickness")] = Look().m_dLineThickness;
    o[QLatin1String("wireframeColor")] = ColorArray(Look().m_qWireframeColor);
    o[QLatin1String("alphaValue")] = Look().m_dAlphaValue;
    o[QLatin1String("vectorPlane")] = qint32(Rare().m_nVectorPlane);
    o[QLatin1String("vectorSkip")] = qint32(Rare().m_nVectorSkip);
    o[QLatin1String("vectorHeadScale")] = Rare().m_dVectorHeadScale;
    o[QLatin1String("vectorBodyScale")] = Rare().m_dVectorBodyScale;
    if (ValidColormapIndex(SharedColormap().m_nIndex))
        o[QLatin1String("colormapName")] = GetColormapNames().at(SharedColormap().m_nIndex);
    else
        o[QLatin1String("colormapName")] = SharedColormap().m_nIndex;
    const QPair<double, double> qRange = EffectiveColormapRange();
    o[QLatin1String("colormapRange")] = Pair(qRange.first, qRange.second);
    o[QLatin1String("colormapBindToLocal")] = SharedColormap().m_bBindToLocal;
    o[QLatin1String("annotationColor_comment")] = QStringLiteral("binary data - do not edit manually");
    o[QLatin1String("annotationColormap")] = QString::fromLatin1(LegendFileState().toBase64());
    o[QLatin1String("scalarVariable")] = s.VariableName(Look().m_nScalarVariableId);
    o[QLatin1String("vectorVariable")] = s.VariableName(Look().m_nVectorVariableId);
    o[QLatin1String("thresholdVariable")] = s.VariableName(Look().m_nThresholdVariableId);
    o[QLatin1String("timeCode")] = GetTimeCode();
    const SValueExtremes& qExtremes = ValueExtremes();
    o[QLatin1String("minValue")] = qExtremes.m_dMinValue;
    o[QLatin1String("minPoint")] = PointArray(qExtremes.m_dMinPoint);
    o[QLatin1String("maxValue")] = qExtremes.m_dMaxValue;
    o[QLatin1String("maxPoint")] = PointArray(qExtremes.m_dMaxPoint);
    return o;
}

bool CDrawable::ReadDisplayState(const QJsonObject& o, double dVersion)
{
    TouchState();
    SLook qLook(Look());
    Q_UNUSED(dVersion);
    m_bVisible = ReadFlag(o, "visible", m_bVisible);
    m_bForceInvisible = ReadFlag(o, "forceInvisible", m_bForceInvisible);
    m_bNodeVisible = ReadFlag(o, "nodeVisible", m_bNodeVisible);
    m_bDisplayOnNodes = ReadFlag(o, "displayOnNodes", m_bDisplayOnNodes);
    qint64 n = 0;
    if (ReadInt(o, "displayType", n)) {
        if (ValidDisplayType(n))
            m_nDisplayType = qint8(n);
        else
            Refuse("display type", n);
    }
    m_bDrawWireframe = ReadFlag(o, "drawWireframe", m_bDrawWireframe);
    m_bDrawShaded = ReadFlag(o, "drawShaded", m_bDrawShaded);
    m_bDrawNodes = ReadFlag(o, "drawNodes", m_bDrawNodes);
    m_bDrawOutlines = ReadFlag(o, "drawOutlines", m_bDrawOutlines);
    m_bShowHoles = ReadFlag(o, "showHoles", m_bShowHoles);
    m_bDrawContours = ReadFlag(o, "drawContours", m_bDrawContours);
    if (ReadInt(o, "contourCount", n)) {
        if (ValidContourCount(n))
            qLook.m_nContourCount = n;
        else
            Refuse("contour count", n);
    }
    m_bGeometricColor = ReadFlag(o, "geometricColor", m_bGeometricColor);
    m_bThresholdEnable = ReadFlag(o, "thresholdEnable", m_bThresholdEnable);
    if (o.contains("thresholdRange"))
        ReadRange(o, "thresholdRange", qLook.m_qThresholdRange, false);
    if (o.contains("shadeColor"))
        qLook.m_qShadeColor = ReadColor(o.value("shadeColor"));
    ReadBounded(o, "lineThickness", LineThicknessBounds, qLook.m_dLineThickness);
    if (o.contains("wireframeColor"))
        qLook.m_qWireframeColor = ReadColor(o.value("wireframeColor"));
    ReadBounded(o, "alphaValue", AlphaBounds, qLook.m_dAlphaValue);
    {
        // Read into copies: the rare state is made only for values other
        // than the defaults.
        SRareState q;
        q.m_nVectorPlane = Rare().m_nVectorPlane;
        q.m_nVectorSkip = Rare().m_nVectorSkip;
        q.m_dVectorHeadScale = Rare().m_dVectorHeadScale;
        q.m_dVectorBodyScale = Rare().m_dVectorBodyScale;
        ReadBounded(o, "vectorPlane", VectorPlaneBounds, q.m_nVectorPlane);
        ReadBounded(o, "vectorSkip", VectorSkipBounds, q.m_nVectorSkip);
        ReadBounded(o, "vectorHeadScale", VectorScaleBounds, q.m_dVectorHeadScale);
        ReadBounded(o, "vectorBodyScale", VectorScaleBounds, q.m_dVectorBodyScale);
        SetRare(&SRareState::m_nVectorPlane, q.m_nVectorPlane);
        SetRare(&SRareState::m_nVectorSkip, q.m_nVectorSkip);
        SetRare(&SRareState::m_dVectorHeadScale, q.m_dVectorHeadScale);
        SetRare(&SRareState::m_dVectorBodyScale, q.m_dVectorBodyScale);
    }
    if (o.contains("colormapName")) {
        const QJsonValue v = o.value("colormapName");
        if (v.isString()) {
            const int nIndex = GetColormapNames().indexOf(v.toString());
            if (nIndex >= 0)
                EditColormap([&](SColormap& c) { c.m_nIndex = nIndex; });
            else
                RefuseText(QString("colormap name \"%1\" unknown").arg(v.toString()));
        } else if (ReadInt(o, "colormapName", n)) {
            if (ValidColormapIndex(n))
                EditColormap([&](SColormap& c) { c.m_nIndex = int(n); });
            else
                Refuse("colormap index", n);
        }
    }
    QPair<double, double> qColormapRange;
    if (o.contains("colormapRange") && ReadRange(o, "colormapRange", qColormapRange)) {
        EditColormap([&](SColormap& c) {
            c.SetRange(qColormapRange);
            c.m_bDataRange = false;
        });
    }
    bool bBindToLocal = SharedColormap().m_bBindToLocal;
    ReadBool(o, "colormapBindToLocal", bBindToLocal);
    EditColormap([&](SColormap& c) { c.m_bBindToLocal = bBindToLocal; });
    if (o.contains("annotationColormap")) {
        const QJsonValue v = o.value("annotationColormap");
        const auto qDecoded =
            QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!v.isString() || !qDecoded) {
            RefuseText(QStringLiteral("legend (annotationColormap) is not base64 text"));
        } else {
            ReadLegendState(*qDecoded);
        }
    }
    const QString sNames[3] = {o.value("scalarVariable").toString(), o.value("vectorVariable").toString(),
                               o.value("thresholdVariable").toString()};
    qint64* pIds[3] = {&qLook.m_nScalarVariableId, &qLook.m_nVectorVariableId, &qLook.m_nThresholdVariableId};
    for (qint64* p : pIds)
        *p = -1;
    const SDrawableServices& s = DrawableServices();
    for (int i = 0; i < 3; ++i)
        *pIds[i] = s.ResolveVariableName(OwnerSimulationId(), sNames[i]);
    double dTimeCode = GetTimeCode();
    ReadDouble(o, "timeCode", dTimeCode);
    StoreTimeCode(dTimeCode);
    SValueExtremes qExtremes = ValueExtremes();
    ReadDouble(o, "minValue", qExtremes.m_dMinValue);
    ReadDouble(o, "maxValue", qExtremes.m_dMaxValue);
    if (o.contains("minPoint"))
        qExtremes.m_dMinPoint = ReadPoint(o.value("minPoint"));
    if (o.contains("maxPoint"))
        qExtremes.m_dMaxPoint = ReadPoint(o.value("maxPoint"));
    StoreValueExtremes(qExtremes);
    // The colormap as the reads above left it in the look.
    qLook.m_qColormap = SharedColormap();
    if (!qLook.SameAs(Look()))
        m_pLook = SharedLook(qLook);
    Invalidate();
    return true;
}

QByteArray CDrawable::SaveToByteArray() const
{
    const SDrawableServices& s = DrawableServices();
    const QPair<double, double> qRange = EffectiveColormapRange();
    const QByteArray qLegend = LegendRecord();
    const QByteArray qScalarKey = s.VariableKey(Look().m_nScalarVariableId);
    const QByteArray qVectorKey = s.VariableKey(Look().m_nVectorVariableId);
    const QByteArray qThresholdKey = s.VariableKey(Look().m_nThresholdVariableId);
    // The fields in the order LoadFromByteArray reads them.
    return CStreamBytes::Write([&](CStreamBytes& w) {
        const SLook& l = Look();
        const SRareState& r = Rare();
        w.Put(qint64(m_nRevision));
        for (bool b : {bool(m_bVisible), bool(m_bForceInvisible), bool(m_bNodeVisible), bool(m_bDisplayOnNodes)})
            w.Put(b);
        w.Put(qint64(quint32(m_nDisplayType)));
        for (bool b : {bool(m_bDrawWireframe), bool(m_bDrawShaded), bool(m_bDrawNodes), bool(m_bDrawOutlines),
                       bool(m_bShowHoles), bool(m_bDrawContours)})
            w.Put(b);
        w.Put(l.m_nContourCount);
        w.Put(bool(m_bGeometricColor));
        w.Put(bool(m_bThresholdEnable));
        w.Put(l.m_qThresholdRange.first);
        w.Put(l.m_qThresholdRange.second);
        w.Put(l.m_qShadeColor);
        w.Put(l.m_dLineThickness);
        w.Put(l.m_qWireframeColor);
        w.Put(l.m_dAlphaValue);
        w.Put(r.m_nVectorPlane);
        w.Put(r.m_nVectorSkip);
        w.Put(r.m_dVectorHeadScale);
        w.Put(r.m_dVectorBodyScale);
        w.Put(qint64(quint32(SharedColormap().m_nIndex)));
        w.Put(qRange.first);
        w.Put(qRange.second);
        w.Put(bool(SharedColormap().m_bBindToLocal));
        for (const QByteArray* p : {&qLegend, &qScalarKey, &qVectorKey, &qThresholdKey})
            w.Put(*p);
        const SValueExtremes& e = ValueExtremes();
        for (double d : {GetTimeCode(), e.m_dMinValue, e.m_dMinPoint.x, e.m_dMinPoint.y, e.m_dMinPoint.z, e.m_dMaxValue,
                         e.m_dMaxPoint.x, e.m_dMaxPoint.y, e.m_dMaxPoint.z})
            w.Put(d);
    });
}

bool CDrawable::LoadFromByteArray(const QByteArray& qData, double dVersion)
{
    TouchState();
    SLook qLook(Look());
    Q_UNUSED(dVersion);
    // Everything is read into locals first: a short or damaged record must
    // leave the drawable as it was.
    CStreamBytesReader st(qData);
    qint64 nRevision = 0, nDisplayType = 0, nContourCount = 0, nVectorPlane = 0, nVectorSkip = 0, nIndex = 0;
    bool bVisible = false, bForceInvisible = false, bNodeVisible = false, bDisplayOnNodes = false;
    bool bWireframe = false, bShaded = false, bNodes = false, bOutlines = false, bHoles = false, bContours = false;
    bool bGeometric = false, bThreshold = false, bBind = false;
    double dThresholdMin = 0, dThresholdMax = 0, dLine = 0, dAlpha = 0, dHead = 0, dBody = 0, dRangeMin = 0,
           dRangeMax = 0, dTime = 0, dMin = 0, dMax = 0;
    DVector3D dMinPoint, dMaxPoint;
    QColor qShade, qWire;
    QByteArray qLegend, qScalarKey, qVectorKey, qThresholdKey;
    // The fields in the order SaveToByteArray writes them.
    st.Get(nRevision);
    for (bool* p : {&bVisible, &bForceInvisible, &bNodeVisible, &bDisplayOnNodes})
        st.Get(*p);
    st.Get(nDisplayType);
    for (bool* p : {&bWireframe, &bShaded, &bNodes, &bOutlines, &bHoles, &bContours})
        st.Get(*p);
    st.Get(nContourCount);
    st.Get(bGeometric);
    st.Get(bThreshold);
    st.Get(dThresholdMin);
    st.Get(dThresholdMax);
    st.Get(qShade);
    st.Get(dLine);
    st.Get(qWire);
    st.Get(dAlpha);
    st.Get(nVectorPlane);
    st.Get(nVectorSkip);
    st.Get(dHead);
    st.Get(dBody);
    st.Get(nIndex);
    st.Get(dRangeMin);
    st.Get(dRangeMax);
    st.Get(bBind);
    for (QByteArray* p : {&qLegend, &qScalarKey, &qVectorKey, &qThresholdKey})
        st.Get(*p);
    for (double* p : {&dTime, &dMin, &dMinPoint.x, &dMinPoint.y, &dMinPoint.z, &dMax, &dMaxPoint.x, &dMaxPoint.y,
                      &dMaxPoint.z})
        st.Get(*p);
    if (!st.Ok()) {
        const QString sLine =
            QString("Drawable display state: record of %1 bytes is short or damaged, not applied").arg(qData.size());
        CDebugLog::Instance().Print(sLine, 0);
        DroppedEntries::Note(sLine);
        return false;
    }

    m_nRevision = nRevision;
    m_bVisible = bVisible;
    m_bForceInvisible = bForceInvisible;
    m_bNodeVisible = bNodeVisible;
    m_bDisplayOnNodes = bDisplayOnNodes;
    if (ValidDisplayType(nDisplayType))
        m_nDisplayType = qint8(nDisplayType);
    else
        Refuse("display type", nDisplayType);
    m_bDrawWireframe = bWireframe;
    m_bDrawShaded = bShaded;
    m_bDrawNodes = bNodes;
    m_bDrawOutlines = bOutlines;
    m_bShowHoles = bHoles;
    m_bDrawContours = bContours;
    if (ValidContourCount(nContourCount))
        qLook.m_nContourCount = nContourCount;
    else
        Refuse("contour count", nContourCount);
    m_bGeometricColor = bGeometric;
    m_bThresholdEnable = bThreshold;
    if (IsThresholdRange(dThresholdMin, dThresholdMax))
        qLook.m_qThresholdRange = qMakePair(dThresholdMin, dThresholdMax);
    else
        RefuseRange("thresholdRange", dThresholdMin, dThresholdMax, false);
    qLook.m_qShadeColor = qShade;
    TakeBounded("lineThickness", dLine, LineThicknessBounds, qLook.m_dLineThickness);
    qLook.m_qWireframeColor = qWire;
    TakeBounded("alphaValue", dAlpha, AlphaBounds, qLook.m_dAlphaValue);
    {
        SRareState q;
        q.m_nVectorPlane = Rare().m_nVectorPlane;
        q.m_nVectorSkip = Rare().m_nVectorSkip;
        q.m_dVectorHeadScale = Rare().m_dVectorHeadScale;
        q.m_dVectorBodyScale = Rare().m_dVectorBodyScale;
        TakeBounded("vectorPlane", nVectorPlane, VectorPlaneBounds, q.m_nVectorPlane);
        TakeBounded("vectorSkip", nVectorSkip, VectorSkipBounds, q.m_nVectorSkip);
        TakeBounded("vectorHeadScale", dHead, VectorScaleBounds, q.m_dVectorHeadScale);
        TakeBounded("vectorBodyScale", dBody, VectorScaleBounds, q.m_dVectorBodyScale);
        SetRare(&SRareState::m_nVectorPlane, q.m_nVectorPlane);
        SetRare(&SRareState::m_nVectorSkip, q.m_nVectorSkip);
        SetRare(&SRareState::m_dVectorHeadScale, q.m_dVectorHeadScale);
        SetRare(&SRareState::m_dVectorBodyScale, q.m_dVectorBodyScale);
    }
    if (ValidColormapIndex(nIndex))
        EditColormap([&](SColormap& c) { c.m_nIndex = int(nIndex); });
    else
        Refuse("colormap index", nIndex);
    if (IsRange(dRangeMin, dRangeMax)) {
        EditColormap([&](SColormap& c) {
            c.SetRange(dRangeMin, dRangeMax);
            c.m_bDataRange = false;
        });
    } else {
        RefuseRange("colormapRange", dRangeMin, dRangeMax);
    }
    EditColormap([&](SColormap& c) { c.m_bBindToLocal = bBind; });
    const bool bResult = ReadLegendState(qLegend);
    const SDrawableServices& s = DrawableServices();
    qLook.m_nScalarVariableId = s.ResolveVariableKey(qScalarKey);
    qLook.m_nVectorVariableId = s.ResolveVariableKey(qVectorKey);
    qLook.m_nThresholdVariableId = s.ResolveVariableKey(qThresholdKey);
    StoreTimeCode(dTime);
    SValueExtremes qExtremes;
    qExtremes.m_dMinValue = dMin;
    qExtremes.m_dMinPoint = dMinPoint;
    qExtremes.m_dMaxValue = dMax;
    qExtremes.m_dMaxPoint = dMaxPoint;
    StoreValueExtremes(qExtremes);
    // The colormap as the reads above left it in the look.
    qLook.m_qColormap = SharedColormap();
    if (!qLook.SameAs(Look()))
        m_pLook = SharedLook(qLook);
    Invalidate();
    return bResult;
}
