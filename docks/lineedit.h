#pragma once
// Single-line fields for typed numbers. The text is checked on every change
// (typed or set by the program): valid text keeps the normal colours and is
// passed on through SignalTextChanged, invalid text turns red and is not
// passed on. Nothing is reformatted, clamped or stored here; the owner reads
// the value when editing finishes and tests IsValueValid first.

#include <QLineEdit>

class CLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    // Value types: 1 one integer, 2 one floating-point number, 3 three
    // floating-point numbers, 4 three integers (blanks or commas between
    // them); any other code accepts every text. Empty text is always valid.
    explicit CLineEdit(QWidget* pParent = nullptr, int nValueType = 2);

    // The bounds a number must lie within (unbounded unless set); the
    // current text is checked again.
    void SetRange(double dMinimum, double dMaximum);

    // Whether the current text is valid for the value type and bounds.
    bool IsValueValid() const;
    // The text as one number; 999999 when it is empty or invalid, 0 when it
    // is valid but not a single number (a three-number field).
    double GetValue() const;

signals:
    void SignalTextChanged(const QString& sText);

public slots:
    void SlotTextChanged(const QString& sText);

protected:
    int m_nValueType;
    double m_dMinimum;
    double m_dMaximum;
};

// Whether the user changed the field's text since the program last set it
// (text set by the program, or focus passing through, is no edit); the
// change is taken, so the next call answers false until the user types again.
inline bool TakeUserEdit(QLineEdit* pEdit)
{
    if (!pEdit->isModified())
        return false;
    pEdit->setModified(false);
    return true;
}

// A field for a point or vector typed as three numbers.
class CDVectorLineEdit : public CLineEdit
{
    Q_OBJECT
public:
    explicit CDVectorLineEdit(QWidget* pParent = nullptr);
};
