#pragma once
// Stands in the view area for the first 3-D view until the OpenGL view pane
// joins the main window: paints the view background of the preferences and
// the view's number, and carries the view's id and key.

#include <QWidget>

class CViewPlaceholder : public QWidget
{
    Q_OBJECT
public:
    CViewPlaceholder(qint64 nViewId, qint64 nViewKey, qint64 nViewNumber, bool bActive, QWidget* pParent = nullptr);

    qint64 GetViewId() const { return m_nViewId; }
    qint64 GetViewKey() const { return m_nViewKey; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool bActive);
    bool IsExpanded() const { return false; }
    QSize sizeHint() const override { return QSize(640, 480); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    qint64 m_nViewId;
    qint64 m_nViewKey;
    qint64 m_nViewNumber;
    bool m_bActive;
};
