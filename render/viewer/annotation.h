#pragma once
// The base of the overlays that a 3-D view paints over its frame in window
// pixels: a box with a position, a size, an optional background and frame,
// that the user moves with the mouse and opens for editing with a double
// click. The view paints, hit-tests, moves, edits and persists annotations
// through the virtual operations below without knowing their kind.

#include <QBrush>
#include <QByteArray>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

class CAnnotation
{
public:
    CAnnotation();
    CAnnotation(const CAnnotation&) = default;
    CAnnotation& operator=(const CAnnotation&) = default;
    virtual ~CAnnotation();

    // The record: four flags, the background brush, position, size and the
    // enabled flag (big-endian data stream, version 19).
    virtual QByteArray WriteDisplayState() const;
    // An empty record reads as the stream gives it (everything false, zero
    // or empty) and succeeds. A short or damaged one is refused (false) and
    // leaves the annotation as it was.
    virtual bool ReadDisplayState(const QByteArray& qData);
    virtual bool IsVisible() const { return m_bVisible; }
    virtual void SetPosition(const QPoint& qPosition);
    virtual QPoint GetPosition() const { return m_qPosition; }
    virtual void Draw(QPainter* pPainter);
    // The window pixels the annotation covers; it is hit where this
    // rectangle contains the mouse (border included) while it is visible
    // and enabled.
    virtual QRect GetRect() const;
    // Opens the annotation's editor; true when the user accepted it.
    virtual bool Edit(QWidget* pParent);

    bool IsEnabled() const { return m_bEnabled; }
    // The hit rule of the view.
    bool IsHit(const QPoint& qPoint) const { return IsVisible() && m_bEnabled && GetRect().contains(qPoint); }

    bool m_bVisible = false;
    bool m_bHighlighted = false;
    // Background kind: None (false, false), Solid (true, false), Outline (false, true).
    bool m_bFillBackground = false;
    bool m_bOutlineBackground = false;
    // The Solid background; its colour is also the colour of the frame lines.
    QBrush m_qBackground{Qt::white, Qt::SolidPattern};
    QPoint m_qPosition{50, 50};
    QSize m_qSize{0, 0};
    bool m_bEnabled = true;

protected:
    // Paints the background and frame on the rectangle (already scaled) with
    // the painter's pen widened by dScale.
    void DrawFrame(QPainter* pPainter, const QRect& qRect, double dScale) const;
};

// The data-stream version of the annotation records (Qt 5.15's).
constexpr int AnnotationStreamVersion = 19;

// A copy of the font at a render scale, whether it is sized in points or
// in pixels.
QFont ScaleFont(const QFont& qFont, double dScale);
