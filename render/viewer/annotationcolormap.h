#pragma once
// The colour-bar legend of a drawable or of a simulation's view. Only the
// state that the drawables save with their display state lives here so far.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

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

    QString m_sTitle;
    bool m_bTitleVisible = true;
    QString m_sSubtitle;
    bool m_bSubtitleVisible = false;
    qint64 m_nLabelCount = 2;
    bool m_bLabelVisible = true;
    qint64 m_nNumberFormat = 0;
    qint64 m_nDecimals = 3;
    bool m_bVisible = false;

private:
    qint64 m_nDrawableId = -1;
    bool m_bBound = false;
};
