#pragma once
// The colour-bar legend of a drawable or of a simulation's view. Only the
// state that the drawables save with their display state, and what the 3-D
// view's hit test and drag need (visible, enabled, place and size), live
// here so far.

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

class QWidget;

class CAnnotationColormap
{
public:
    CAnnotationColormap();
    CAnnotationColormap(const CAnnotationColormap&) = default;
    CAnnotationColormap& operator=(const CAnnotationColormap&) = default;
    virtual ~CAnnotationColormap();

    // Binds the legend to the drawable whose variable and range it describes.
    void SetDrawableId(qint64 nId);
    qint64 GetDrawableId() const { return m_nDrawableId; }
    bool IsBound() const { return m_bBound; }

    // The legend's own byte form; the reader refuses a short or damaged record.
    QByteArray WriteDisplayState() const;
    bool ReadDisplayState(const QByteArray& qData, double dVersion);

    bool IsVisible() const { return m_bVisible; }
    bool IsEnabled() const { return m_bEnabled; }
    // The window pixels the legend covers; empty (never hit) while it has no size.
    QRect GetRect() const { return QRect(m_qPosition, m_qSize); }
    QPoint GetPosition() const { return m_qPosition; }
    void SetPosition(const QPoint& qPosition) { m_qPosition = qPosition; }
    // Opens the legend's editor; true when the user accepted a change.
    virtual bool Edit(QWidget* pParent);

    QString m_sTitle;
    bool m_bTitleVisible = true;
    QString m_sSubtitle;
    bool m_bSubtitleVisible = false;
    qint64 m_nLabelCount = 2;
    bool m_bLabelVisible = true;
    qint64 m_nNumberFormat = 0;
    qint64 m_nDecimals = 3;
    bool m_bVisible = false;
    bool m_bEnabled = true;
    QPoint m_qPosition{50, 50};
    QSize m_qSize{0, 0};

private:
    qint64 m_nDrawableId = -1;
    bool m_bBound = false;
};
