#pragma once
// A small editor strip whose controls stand side by side in one row. As a
// property editor it turns one property description into a label and the
// editor of its editor code (text, colour, font, choice, check box, whole
// number with slider, slider, minimum and maximum) and refreshes it from a
// newer description. As a kit of row parts it lines up labels, line edits
// and buttons for dialogs. It stores no value: every user action comes out
// as a signal whose first argument is the position key m_qPosition, which
// the owner sets; the owner stores the value and may refresh the editor.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QPointF>
#include <QVector>
#include <QWidget>

class CDataProperty;
class CRangeSlider;
class CSingleSlider;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QIcon;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace Ui {
class CCustomDataWidget;
}

class CCustomDataWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CCustomDataWidget(QWidget* pParent = nullptr);
    ~CCustomDataWidget() override;

    // Row parts; each returns the new control's index among its kind.
    qint64 AddRowWidget(QWidget* pWidget);
    qint64 AddPushButton(const QString& sText, const QIcon& qIcon);
    // The caller copies the line edit's palette into m_qNormalPalette first.
    qint64 AddLineEdit(QLineEdit* pLineEdit, const QString& sPlaceHolder, qint64 nValidation);
    void AddLineEditWithButton(const QString& sText, const QString& sPlaceHolder, bool bReadOnly, const QIcon& qIcon,
                               const QString& sToolTip);
    qint64 AddSubLayout();

    // The label and the editor of one property description.
    void AddProperty(const CDataProperty& qProperty);
    // Refreshes the editor from a newer description of the same property.
    void UpdateProperty(const CDataProperty& qProperty);

    // Position key, (-1, -1) until the owner sets it.
    QPoint m_qPosition{-1, -1};
    // The look of a line edit whose text passed its check.
    QPalette m_qNormalPalette;

signals:
    void SignalLineEdit_editingFinished(QPoint qPosition, qlonglong nIndex);
    void SignalLineEdit_textChanged(QPoint qPosition, qlonglong nIndex, QString sText);
    void SignalPushButton_clicked(QPoint qPosition, qlonglong nIndex);
    void SignalTextChanged(QPoint qPosition, QString sText);
    void SignalComboBoxChanged(QPoint qPosition, qlonglong nIndex);
    void SignalSpinBoxChanged(QPoint qPosition, qlonglong nValue);
    void SignalSliderChanged(QPoint qPosition, double dValue);
    // (new minimum, 999999) or (999999, new maximum).
    void SignalMinMaxChanged(QPoint qPosition, QPointF qValue);
    void SignalCheckboxChanged(QPoint qPosition, bool bChecked);
    void SignalFontChanged(QPoint qPosition, QFont qFont);
    void SignalColorChanged(QPoint qPosition, QColor qColor);
    void SignalButtonPressed(QPoint qPosition);

public slots:
    void SlotLineEdit_editingFinished();
    void SlotLineEdit_textChanged(const QString& sText);
    void SlotPushButton_clicked();
    void SlotTextChanged();
    void SlotComboBoxChanged(int nIndex);
    void SlotSpinBoxChanged(int nValue);
    void SlotSpinBoxEditingFinished();
    void SlotSliderChanged(double dValue);
    void SlotMinIntChanged(int nValue);
    void SlotMinDoubleChanged(double dValue);
    void SlotMaxIntChanged(int nValue);
    void SlotMaxDoubleChanged(double dValue);
    void SlotCheckboxChecked();
    void SlotButtonClicked();
    void SlotChooseFont();
    void SlotChooseColor();

private:
    void Place(QWidget* pWidget);
    QPushButton* MakeIconButton(const QString& sIconPath);
    QLineEdit* MakePropertyLineEdit(const CDataProperty& qProperty);
    // Checks the text of the line edit for the kind, colours it, and tells
    // whether it passed.
    bool CheckLineEdit(QLineEdit* pLineEdit, qint64 nValidation);
    // The index of the row line edit that sent the signal, when its text
    // passed its check; -1 otherwise or while refreshing.
    int CheckedSenderLineEdit();
    void ShowFontOnButton(QPushButton* pButton) const;
    void ShowMinMax(const CDataProperty& qProperty);

    Ui::CCustomDataWidget* m_pUi = nullptr;
    bool m_bUpdating = false;
    QVector<QWidget*> m_qPlacedWidgets;
    QVector<QWidget*> m_qRowWidgets;
    QVector<QLineEdit*> m_qLineEdits;
    QVector<qint64> m_qValidations;
    QVector<QSpinBox*> m_qSpinBoxes;
    QVector<QPushButton*> m_qPushButtons;
    QVector<QComboBox*> m_qComboBoxes;
    QVector<QGridLayout*> m_qSubLayouts;
    QVector<QCheckBox*> m_qCheckBoxes;
    QVector<CSingleSlider*> m_qSingleSliders;
    QVector<CRangeSlider*> m_qRangeSliders;
    QFont m_qFont;
    QColor m_qColor;
};
