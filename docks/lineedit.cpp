/*
 * Checks typed numbers on every text change and shows the result by colour. One slot does the
 * work, reached from Qt's text signal and from a change of bounds.
 */
#include "docks/lineedit.h"

#include "mainwindow/validatevaluetext.h"

#include <QApplication>
#include <QPalette>

#include <cfloat>

CLineEdit::CLineEdit(QWidget* pParent, int nValueType)
    : QLineEdit(pParent)
    , m_nValueType(nValueType)
    , m_dMinimum(-DBL_MAX)
    , m_dMaximum(DBL_MAX)
{
    connect(this, &QLineEdit::textChanged, this, &CLineEdit::SlotTextChanged);
}

void CLineEdit::SetRange(double dMinimum, double dMaximum)
{
    m_dMinimum = dMinimum;
    m_dMaximum = dMaximum;
    // Valid text is signalled again here although it did not change, so receivers must tolerate
    // repeats.
    SlotTextChanged(text());
}

bool CLineEdit::IsValueValid() const
{
    return ValidateValueText(text(), m_nValueType, m_dMinimum, m_dMaximum);
}

double CLineEdit::GetValue() const
{
    const QString sText = text();
    // Empty text passes validation, so it needs its own test.
    if (sText.isEmpty() || !IsValueValid())
        return 999999.0;
    // Three numbers are valid but not one number: the conversion gives 0.
    return sText.toDouble();
}

void CLineEdit::SlotTextChanged(const QString& sText)
{
    if (ValidateValueText(sText, m_nValueType, m_dMinimum, m_dMaximum))
    {
        // This drops any palette set on the field by others, not just the red text.
        setPalette(QApplication::palette(this));
        emit SignalTextChanged(sText);
        return;
    }
    QPalette qPalette = palette();
    qPalette.setBrush(QPalette::All, QPalette::Text, QBrush(QColor(0xff, 0x00, 0x00), Qt::SolidPattern));
    setPalette(qPalette);
}

CDVectorLineEdit::CDVectorLineEdit(QWidget* pParent)
    : CLineEdit(pParent, 3)
{
}
