#pragma once
// The colour legend of a 3-D view: a vertical colour bar in a drawable's
// colormap, evenly spaced value labels to its right, a title above (by
// default the name of the drawable's scalar variable) and a subtitle (by
// default a description of what the drawable shows). Every drawable embeds
// one, and every simulation keeps one per view. A legend shows nothing until
// it is bound to an existing drawable that is coloured by a known scalar.
// The layout is in unscaled window pixels; painting scales it by the render
// scale.

#include "render/viewer/annotation.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QVector>

class IDrawable;
class ISelectable;

class CAnnotationColormap : public CAnnotation
{
public:
    CAnnotationColormap();
    // Copies carry every setting; the target keeps its own layout-pending
    // flag and shown subtitle (a copy-constructed legend starts pending with
    // no shown subtitle).
    CAnnotationColormap(const CAnnotationColormap&) = default;
    CAnnotationColormap& operator=(const CAnnotationColormap&) = default;
    ~CAnnotationColormap() override;

    QByteArray WriteDisplayState() const override;
    // All or nothing: a short or damaged record, one whose label-rectangle
    // count exceeds its bytes, or one with a label count, bar size or digit
    // count out of bounds is refused and changes nothing. An empty record is
    // read by the base alone. The stored drawable id is taken as it is; the
    // owner binds the legend again afterwards.
    bool ReadDisplayState(const QByteArray& qData) override;
    void SetPosition(const QPoint& qPosition) override;
    void Draw(QPainter* pPainter) override;
    // The frame rectangle; empty while the bound drawable does not exist.
    QRect GetRect() const override;
    // Selects what the legend belongs to and opens the colormap dialog on
    // its legend page; false without a drawable, selectable or simulation.
    bool Edit(QWidget* pParent) override;

    // Binds the legend to the drawable whose colour scale it shows.
    void SetDrawableId(qint64 nId);
    qint64 GetDrawableId() const { return m_nDrawableId; }
    // The bound drawable; null when unbound or when it no longer exists.
    IDrawable* GetDrawable() const;
    // Recomputes the shown subtitle, the size and every rectangle; nothing
    // while the drawable does not exist.
    void UpdateLayout();
    bool IsLayoutPending() const { return m_Layout.m_bPending; }

    // The texts the legend paints: the title (the user's, else the scalar
    // variable's name), the shown subtitle and the label of each value.
    QString GetTitleText() const;
    const QString& GetShownSubtitle() const { return m_Layout.m_sShownSubtitle; }
    QStringList GetLabelTexts(int nCount) const;

    const QRect& GetFrameRect() const { return m_qFrameRect; }
    const QRect& GetBarRect() const { return m_qBarRect; }
    const QRect& GetTitleRect() const { return m_qTitleRect; }
    const QRect& GetSubtitleRect() const { return m_qSubtitleRect; }
    const QVector<QRect>& GetLabelRects() const { return m_qLabelRects; }

    // Limits of a record's counts and sizes.
    static constexpr qint64 MaxRecordCount = 5000;
    static constexpr qint64 MaxDigits = 99;

    bool m_bTitleVisible = true;
    // The user's title; empty means the name of the scalar variable.
    QString m_sTitle;
    QFont m_qTitleFont;
    QColor m_qTitleColor{Qt::black};
    bool m_bSubtitleVisible = true;
    // The user's subtitle; empty means the composed description.
    QString m_sSubtitle;
    QFont m_qSubtitleFont;
    QColor m_qSubtitleColor{Qt::black};
    bool m_bLabelVisible = true;
    qint64 m_nLabelCount = 2;
    QFont m_qLabelFont;
    QColor m_qLabelColor{Qt::black};
    // 0 fixed-point labels ('f'), anything else exponential ('E').
    qint32 m_nNumberFormat = 0;
    // Digits after the decimal point.
    qint64 m_nDecimals = 3;
    QSize m_qBarSize{40, 200};

private:
    // The two parts of the legend that copies never carry.
    struct SLayoutState
    {
        SLayoutState() = default;
        SLayoutState(const SLayoutState&) {}
        SLayoutState& operator=(const SLayoutState&) { return *this; }
        bool m_bPending = true;
        QString m_sShownSubtitle;
    };

    QString ComposeSubtitle(const IDrawable* pDrawable) const;

    SLayoutState m_Layout;
    qint64 m_nDrawableId = -1;
    QRect m_qFrameRect;
    QRect m_qBarRect;
    QRect m_qTitleRect;
    QRect m_qSubtitleRect;
    QVector<QRect> m_qLabelRects;
};
