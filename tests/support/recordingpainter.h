/*
 * A QPainter opened on the device is served by the device's one engine, which appends an item for
 * each primitive in painting order. Tests then read the items through Engine(), directly or
 * filtered by Of and Texts. Beginning a new painter does not empty the record, so items of
 * successive painters add up until the caller clears m_qItems.
 */
#pragma once
// A paint device whose engine records what is painted on it: texts with
// their baseline positions and fonts, lines, rectangles, ellipses and
// pixmaps, each with the painter's pen and brush at the time. Tests of
// overlays read the record instead of pixels where the text matters.
#include <QFont>
#include <QGuiApplication>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QRectF>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QVector>

#include <climits>

class CRecordingEngine : public QPaintEngine
{
public:
    // Polygon also stands for painter paths.
    enum Kind_e { Text, Line, Rect, Ellipse, Pixmap, Polygon };
    // The kind decides which geometry fields are filled; the others keep their defaults. Pen and
    // brush are set for every kind.
    struct SItem
    {
        Kind_e m_eKind = Text;
        QString m_sText;
        QPointF m_qPosition; // baseline start of a text
        QFont m_qFont;
        QLineF m_qLine;
        QRectF m_qRect; // rectangle, ellipse box or pixmap target
        QPen m_qPen;
        QBrush m_qBrush;
        QSize m_qPixmapSize;
    };

    // Claiming all features keeps QPainter from emulating any of them, transformations included,
    // so coordinates arrive as the caller gave them, without the painter's transform applied.
    CRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is tracked here because Make asks the painter for its pen and brush when an item is
    // recorded.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    // QPainter may split one text into several items, for instance by line or font, so a single
    // drawText call can leave more than one record.
    void drawTextItem(const QPointF& p, const QTextItem& ti) override
    {
        SItem s = Make(Text);
        s.m_sText = ti.text();
        s.m_qPosition = p;
        s.m_qFont = ti.font();
        m_qItems << s;
    }
    void drawLines(const QLineF* pLines, int n) override
    {
        for (int i = 0; i < n; ++i) {
            SItem s = Make(Line);
            s.m_qLine = pLines[i];
            m_qItems << s;
        }
    }
    // The integer overloads convert and forward one element at a time, so both forms leave the
    // same kind of record.
    void drawLines(const QLine* pLines, int n) override
    {
        for (int i = 0; i < n; ++i) {
            const QLineF q(pLines[i]);
            drawLines(&q, 1);
        }
    }
    void drawRects(const QRectF* pRects, int n) override
    {
        for (int i = 0; i < n; ++i) {
            SItem s = Make(Rect);
            s.m_qRect = pRects[i];
            m_qItems << s;
        }
    }
    void drawRects(const QRect* pRects, int n) override
    {
        for (int i = 0; i < n; ++i) {
            const QRectF q(pRects[i]);
            drawRects(&q, 1);
        }
    }
    void drawEllipse(const QRectF& r) override
    {
        SItem s = Make(Ellipse);
        s.m_qRect = r;
        m_qItems << s;
    }
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
    // The source rectangle is dropped; the size kept is that of the whole pixmap, not of the part
    // drawn.
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF&) override
    {
        SItem s = Make(Pixmap);
        s.m_qRect = r;
        s.m_qPixmapSize = pm.size();
        m_qItems << s;
    }
    void drawPolygon(const QPointF* pPoints, int n, PolygonDrawMode) override
    {
        SItem s = Make(Polygon);
        // Only the bounding box is kept: a triangle (0, 0), (4, 0), (0, 3) is recorded as a 4 by 3
        // rectangle at the origin.
        s.m_qRect = QPolygonF(QVector<QPointF>(pPoints, pPoints + n)).boundingRect();
        m_qItems << s;
    }
    void drawPath(const QPainterPath& qPath) override
    {
        SItem s = Make(Polygon);
        s.m_qRect = qPath.boundingRect();
        m_qItems << s;
    }

    // Returns copies in painting order; empty when nothing of the kind was painted.
    QVector<SItem> Of(Kind_e eKind) const
    {
        QVector<SItem> q;
        for (const SItem& s : m_qItems)
            if (s.m_eKind == eKind)
                q << s;
        return q;
    }
    QStringList Texts() const
    {
        QStringList q;
        for (const SItem& s : Of(Text))
            q << s.m_sText;
        return q;
    }

    QVector<SItem> m_qItems;

private:
    SItem Make(Kind_e eKind) const
    {
        SItem s;
        s.m_eKind = eKind;
        // painter() is set only while a painter is active on the engine, so items can be made only
        // between begin and end.
        s.m_qPen = painter()->pen();
        s.m_qBrush = painter()->brush();
        return s;
    }
};

class CRecordingDevice : public QPaintDevice
{
public:
    explicit CRecordingDevice(const QSize& qSize = QSize(800, 600)) : m_qSize(qSize) {}
    ~CRecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &m_qEngine; }
    CRecordingEngine& Engine() { return m_qEngine; }

protected:
    int metric(PaintDeviceMetric eMetric) const override
    {
        switch (eMetric) {
        case PdmWidth: return m_qSize.width();
        case PdmHeight: return m_qSize.height();
        // Millimetres at a nominal 96 dots per inch (25.4 / 96), whatever ScreenDpi returns.
        // Multiplying first keeps the integer division accurate: 800 pixels give 211.
        case PdmWidthMM: return m_qSize.width() * 254 / 960;
        case PdmHeightMM: return m_qSize.height() * 254 / 960;
        // The number of 32-bit colours does not fit an int.
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return ScreenDpi();
        case PdmDevicePixelRatio: return 1;
        // The same ratio of 1, in Qt's fixed-point scale.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // The screen's resolution, so that fonts measure on the device as they
    // do on a widget and in the layouts.
    static int ScreenDpi()
    {
        const QScreen* pScreen = QGuiApplication::primaryScreen();
        // Without a screen, 96 is assumed.
        return pScreen ? qRound(pScreen->logicalDotsPerInchY()) : 96;
    }

    QSize m_qSize;
    // Mutable because paintEngine() is const but has to hand out an engine that can be changed.
    mutable CRecordingEngine m_qEngine;
};
