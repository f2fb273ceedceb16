/*
 * Builds a row of input widgets, either piece by piece through the Add methods or as a label and
 * an editor from one property description, and reports the user's input through signals that carry
 * m_qPosition. AddProperty chooses the editor by the property code and files its widgets in one
 * list per kind; UpdateProperty later writes new values into the first entries of those lists. The
 * row stores no edited value itself: a chosen font or colour, for instance, shows only after a
 * following UpdateProperty. Editors are filled before their signals are connected, so building a
 * row reports nothing.
 */
#include "docks/customdatawidget.h"

#include "core/dataproperty.h"
#include "core/userprompt.h"
#include "docks/multiplehandleslider.h"
#include "mainwindow/validatevaluetext.h"
#include "ui_customdatawidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {
// Serves as the default for an absent "Value" and, in SignalMinMaxChanged, fills the half of the
// pair that did not move.
constexpr double CustomNotSet = 999999.0;
const char* const s_szCustomDefaultIcon = ":/Icons/preferences.png";

// A real cut toward zero into the range of a spin box; not-a-number gives 0.
int CustomToInt(double dValue)
{
    if (std::isnan(dValue))
        return 0;
    // The limits are tested before the cast because converting a double outside the range of int
    // is undefined in C++. So 2.9 gives 2, -2.9 gives -2 and 1e12 gives INT_MAX.
    if (dValue >= double(INT_MAX))
        return INT_MAX;
    if (dValue <= double(INT_MIN))
        return INT_MIN;
    return int(dValue);
}

// A stored range; one whose lower end exceeds the upper becomes (0, 1).
QPointF CustomRange(const CDataProperty& qProperty)
{
    const QPointF qRange = qProperty.GetPointF("Range", QPointF(0.0, 1.0));
    return qRange.x() > qRange.y() ? QPointF(0.0, 1.0) : qRange;
}

void CustomShowSlider(CMultipleHandleSlider* pSlider, const QPointF& qRange)
{
    pSlider->setOrientation(Qt::Horizontal);
    pSlider->SetRange(qRange.x(), qRange.y());
}
} // namespace

CCustomDataWidget::CCustomDataWidget(QWidget* pParent) : QWidget(pParent), m_pUi(new Ui::CCustomDataWidget)
{
    m_pUi->setupUi(this);
}

CCustomDataWidget::~CCustomDataWidget()
{
    // Frees only the struct of pointers; the widgets are children of this one and go with it.
    delete m_pUi;
}

void CCustomDataWidget::Place(QWidget* pWidget)
{
    // Single widgets and sub-layouts share row 0, so the next free column is the sum of both
    // counts. AddProperty on an empty row puts its label in column 0 and its sub-layout in column
    // 1. A widget put into the layout by another way would not be counted, and the next one would
    // land on its column.
    m_pUi->m_pLayout->addWidget(pWidget, 0, m_qPlacedWidgets.size() + m_qSubLayouts.size());
    m_qPlacedWidgets.append(pWidget);
}

// The number returned counts within m_qRowWidgets alone and is not the column. The other Add
// methods likewise return the index within their own list.
qint64 CCustomDataWidget::AddRowWidget(QWidget* pWidget)
{
    pWidget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    Place(pWidget);
    m_qRowWidgets.append(pWidget);
    return m_qRowWidgets.size() - 1;
}

qint64 CCustomDataWidget::AddPushButton(const QString& sText, const QIcon& qIcon)
{
    auto* pButton = qIcon.isNull() ? new QPushButton(sText) : new QPushButton(qIcon, sText);
    pButton->setFlat(true);
    pButton->setMinimumSize(28, 28);
    pButton->setMaximumSize(28, 28);
    // The slot finds the button's index through sender(), so the button must be in m_qPushButtons
    // before it can be clicked.
    connect(pButton, &QPushButton::clicked, this, &CCustomDataWidget::SlotPushButton_clicked);
    Place(pButton);
    m_qPushButtons.append(pButton);
    return m_qPushButtons.size() - 1;
}

qint64 CCustomDataWidget::AddLineEdit(QLineEdit* pLineEdit, const QString& sPlaceHolder, qint64 nValidation)
{
    pLineEdit->setPlaceholderText(sPlaceHolder);
    pLineEdit->setClearButtonEnabled(true);
    connect(pLineEdit, &QLineEdit::editingFinished, this, &CCustomDataWidget::SlotLineEdit_editingFinished);
    connect(pLineEdit, &QLineEdit::textChanged, this, &CCustomDataWidget::SlotLineEdit_textChanged);
    Place(pLineEdit);
    m_qLineEdits.append(pLineEdit);
    // m_qValidations runs parallel to m_qLineEdits: whatever appends to one has to append to the
    // other, or an edit is checked by its neighbour's rule.
    m_qValidations.append(nValidation);
    return m_qLineEdits.size() - 1;
}

void CCustomDataWidget::AddLineEditWithButton(const QString& sText, const QString& sPlaceHolder, bool bReadOnly,
                                              const QIcon& qIcon, const QString& sToolTip)
{
    // The text goes in before AddLineEdit connects textChanged, so the initial text is neither
    // checked nor reported.
    auto* pLineEdit = new QLineEdit(sText);
    m_qNormalPalette = pLineEdit->palette();
    AddLineEdit(pLineEdit, sPlaceHolder, 999999);
    pLineEdit->setReadOnly(bReadOnly);
    const qint64 nButton = AddPushButton(QString(), qIcon);
    m_qPushButtons.at(int(nButton))->setToolTip(sToolTip);
}

qint64 CCustomDataWidget::AddSubLayout()
{
    auto* pLayout = new QGridLayout;
    pLayout->setSpacing(0);
    m_pUi->m_pLayout->addLayout(pLayout, 0, m_qPlacedWidgets.size() + m_qSubLayouts.size());
    m_qSubLayouts.append(pLayout);
    return m_qSubLayouts.size() - 1;
}

QPushButton* CCustomDataWidget::MakeIconButton(const QString& sIconPath)
{
    auto* pButton = new QPushButton;
    pButton->setFlat(true);
    pButton->setMinimumSize(20, 20);
    pButton->setMaximumSize(20, 20);
    // Descriptions can come from files: only embedded pictures are loaded.
    if (IsResourceIconPath(sIconPath))
        pButton->setIcon(QIcon(sIconPath));
    pButton->setIconSize(QSize(20, 20));
    // This button is not entered in m_qPushButtons, and its click is reported by position alone,
    // without an index. A path that is refused leaves the button blank but working.
    connect(pButton, &QPushButton::clicked, this, &CCustomDataWidget::SlotButtonClicked);
    return pButton;
}

// Without "IsReadOnly" the field is read-only. Only editingFinished is connected, so a setText
// from UpdateProperty causes no signal.
QLineEdit* CCustomDataWidget::MakePropertyLineEdit(const CDataProperty& qProperty)
{
    auto* pLineEdit = new QLineEdit(qProperty.GetString("Value", QString()));
    m_qNormalPalette = pLineEdit->palette();
    pLineEdit->setReadOnly(qProperty.GetBool("IsReadOnly", true));
    pLineEdit->setPlaceholderText(qProperty.GetString("PlaceHolder", QString()));
    m_qLineEdits.append(pLineEdit);
    // The description's own validator code is translated here, while AddLineEdit stores the number
    // it is given as it stands.
    m_qValidations.append(ValidatorValueType(qProperty.GetInt("Validator", 0)));
    connect(pLineEdit, &QLineEdit::editingFinished, this, &CCustomDataWidget::SlotTextChanged);
    return pLineEdit;
}

void CCustomDataWidget::ShowFontOnButton(QPushButton* pButton) const
{
    // The size is rounded to whole points, so 9.6 shows as 10. A font whose size is set in pixels
    // has no point size and shows -1.
    pButton->setText(QString("%1,%2").arg(m_qFont.family()).arg(qRound(m_qFont.pointSizeF())));
}

// Meant for one property per widget: UpdateProperty and several slots address the first entry of a
// list, so the editor of a second property of the same kind would not be reached.
void CCustomDataWidget::AddProperty(const CDataProperty& qProperty)
{
    const qint64 nCode = qProperty.GetInt("Property", 12);
    auto* pLabel = new QLabel(qProperty.GetString("Text", QString()));
    AddRowWidget(pLabel);
    pLabel->setAlignment(Qt::AlignLeft);
    // A minimum width of 1 replaces the one taken from the size hint, so that a long text cannot
    // keep the row from becoming narrow. The editors below do the same.
    pLabel->setMinimumWidth(1);
    QGridLayout* pSub = m_qSubLayouts.at(int(AddSubLayout()));

    switch (nCode) {
    case 0:
        pSub->addWidget(MakePropertyLineEdit(qProperty), 0, 0);
        break;
    case 2: {
        m_qColor = qProperty.GetColor("Value", QColor(0, 0, 0));
        auto* pLineEdit = new QLineEdit(m_qColor.name());
        m_qNormalPalette = pLineEdit->palette();
        pLineEdit->setReadOnly(true);
        pLineEdit->setPlaceholderText("Choose Color");
        pSub->addWidget(pLineEdit, 0, 0);
        m_qLineEdits.append(pLineEdit);
        m_qValidations.append(0);
        connect(pLineEdit, &QLineEdit::editingFinished, this, &CCustomDataWidget::SlotTextChanged);
        auto* pSwatch = new QPushButton;
        pSwatch->setStyleSheet(QString("background-color: %1; border: 0").arg(m_qColor.name()));
        pSwatch->setMinimumSize(20, 20);
        pSwatch->setMaximumSize(20, 20);
        pSub->addWidget(pSwatch, 0, 1);
        // UpdateProperty recolours the first push button and writes the colour name into the first
        // line edit, so both have to be entered in the lists here.
        m_qPushButtons.append(pSwatch);
        connect(pSwatch, &QPushButton::clicked, this, &CCustomDataWidget::SlotChooseColor);
        break;
    }
    case 3: {
        m_qFont = qProperty.GetFont("Value", QFont());
        auto* pButton = new QPushButton;
        ShowFontOnButton(pButton);
        pButton->setMinimumWidth(1);
        pSub->addWidget(pButton, 0, 0);
        m_qPushButtons.append(pButton);
        connect(pButton, &QPushButton::clicked, this, &CCustomDataWidget::SlotChooseFont);
        break;
    }
    case 4: {
        auto* pCombo = new QComboBox;
        pCombo->setMinimumWidth(1);
        pCombo->addItems(qProperty.GetStringList("PossibleValues", QStringList()));
        pCombo->setStyleSheet("border: 1px solid");
        // An empty list has no entry to select, hence -1, which a combo box takes as no selection.
        pCombo->setCurrentIndex(pCombo->count() > 0 ? CustomToInt(double(qProperty.GetInt("Value", 0))) : -1);
        pSub->addWidget(pCombo, 0, 0);
        m_qComboBoxes.append(pCombo);
        connect(pCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CCustomDataWidget::SlotComboBoxChanged);
        break;
    }
    case 5:
        pSub->addWidget(MakePropertyLineEdit(qProperty), 0, 0);
        pSub->addWidget(MakeIconButton(qProperty.GetString("Icon", s_szCustomDefaultIcon)), 0, 1);
        break;
    case 6:
        pSub->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
        pSub->addWidget(MakeIconButton(qProperty.GetString("Value", s_szCustomDefaultIcon)), 0, 1);
        break;
    case 7: {
        auto* pCheck = new QCheckBox;
        pCheck->setMinimumWidth(1);
        pCheck->setChecked(qProperty.GetBool("Value", true));
        pSub->addWidget(pCheck, 0, 0);
        m_qCheckBoxes.append(pCheck);
        connect(pCheck, &QCheckBox::clicked, this, &CCustomDataWidget::SlotCheckboxChecked);
        break;
    }
    case 8: {
        const qint64 nValue = qProperty.GetInt("Value", 999999);
        const QPoint qRange = qProperty.GetPoint("Range", QPoint(0, 1));
        auto* pSpin = new QSpinBox;
        pSpin->setMinimumWidth(1);
        // The range comes before the value because a spin box clamps setValue to its current
        // limits, 0 to 99 when new. With a range of (0, 500), a value of 200 set first would end
        // as 99.
        pSpin->setRange(qRange.x(), qRange.y());
        pSpin->setValue(CustomToInt(double(nValue)));
        pSpin->setSpecialValueText(qProperty.GetString("SpecialValueText", QString()));
        pSub->addWidget(pSpin, 0, 0);
        m_qSpinBoxes.append(pSpin);
        // valueChanged reports each change, and editingFinished reports the value once more on
        // Enter or loss of focus, even if it is unchanged. Receivers therefore have to accept the
        // same value twice.
        connect(pSpin, &QSpinBox::editingFinished, this, &CCustomDataWidget::SlotSpinBoxEditingFinished);
        connect(pSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CCustomDataWidget::SlotSpinBoxChanged);
        if (qProperty.GetBool("IncludeSlider", true)) {
            // Spin box and slider are not connected to each other. Each sends its own signal, and
            // the other one follows only when UpdateProperty is called with the new value.
            auto* pSlider = new CSingleSlider;
            pSlider->m_bIntegerValue = true;
            CustomShowSlider(pSlider, QPointF(qRange));
            pSlider->SetValue(0, double(nValue));
            pSlider->SetInverted(false);
            pSub->addWidget(pSlider, 0, 1);
            m_qSingleSliders.append(pSlider);
            // The slider takes the spare width, and the spin box keeps its natural one.
            pSub->setColumnStretch(0, 0);
            pSub->setColumnStretch(1, 1);
            connect(pSlider, &CSingleSlider::Changed, this, &CCustomDataWidget::SlotSliderChanged);
        }
        break;
    }
    case 9: {
        auto* pSlider = new CSingleSlider;
        // "IsInt" is read as a number, and any value but 0, or none at all, makes the slider an
        // integer one.
        pSlider->m_bIntegerValue = qProperty.GetInt("IsInt", 1) != 0;
        CustomShowSlider(pSlider, CustomRange(qProperty));
        pSlider->SetValue(0, qProperty.GetDouble("Value", CustomNotSet));
        pSlider->SetInverted(false);
        pSub->addWidget(pSlider, 0, 0);
        m_qSingleSliders.append(pSlider);
        connect(pSlider, &CSingleSlider::Changed, this, &CCustomDataWidget::SlotSliderChanged);
        break;
    }
    case 10: {
        const QPointF qValue = qProperty.GetPointF("Value", QPointF(CustomNotSet, CustomNotSet));
        const QPointF qRange = CustomRange(qProperty);
        if (qProperty.GetBool("IncludeSpinbox", true)) {
            auto* pMin = new QSpinBox;
            auto* pMax = new QSpinBox;
            pMin->setMinimumWidth(1);
            pMax->setMinimumWidth(1);
            // Each box is limited by the other's value so that the two cannot cross: range (0,
            // 100) with value (20, 60) gives 0 to 60 for the minimum and 20 to 100 for the
            // maximum. These limits do not follow the user's input; ShowMinMax sets them anew.
            pMin->setRange(CustomToInt(qRange.x()), CustomToInt(qValue.y()));
            pMin->setValue(CustomToInt(qValue.x()));
            pMax->setRange(CustomToInt(qValue.x()), CustomToInt(qRange.y()));
            pMax->setValue(CustomToInt(qValue.y()));
            pSub->addWidget(pMin, 0, 0);
            pSub->addWidget(pMax, 0, 1);
            // The order counts: ShowMinMax takes entry 0 as the minimum and entry 1 as the
            // maximum. The range slider's handles 0 and 1 are used the same way.
            m_qSpinBoxes.append(pMin);
            m_qSpinBoxes.append(pMax);
            connect(pMin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CCustomDataWidget::SlotMinIntChanged);
            connect(pMax, QOverload<int>::of(&QSpinBox::valueChanged), this, &CCustomDataWidget::SlotMaxIntChanged);
        } else {
            auto* pSlider = new CRangeSlider;
            pSlider->m_bIntegerValue = qProperty.GetInt("IsInt", 1) != 0;
            CustomShowSlider(pSlider, qRange);
            pSlider->SetValue(0, qValue.x());
            pSlider->SetValue(1, qValue.y());
            pSlider->SetInverted(false);
            pSub->addWidget(pSlider, 0, 0);
            m_qRangeSliders.append(pSlider);
            connect(pSlider, &CRangeSlider::MinValueChanged, this, &CCustomDataWidget::SlotMinDoubleChanged);
            connect(pSlider, &CRangeSlider::MaxValueChanged, this, &CCustomDataWidget::SlotMaxDoubleChanged);
        }
        break;
    }
    default: // 1, 11, 12 and unknown codes: the label alone
        break;
    }
    // Label and editor share the width equally, whatever their contents ask for.
    for (int i = 0; i < 2; ++i) {
        m_pUi->m_pLayout->setColumnStretch(i, 1);
        m_pUi->m_pLayout->setColumnMinimumWidth(i, 1);
    }
}

void CCustomDataWidget::ShowMinMax(const CDataProperty& qProperty)
{
    const QPointF qValue = qProperty.GetPointF("Value", QPointF(CustomNotSet, CustomNotSet));
    const QPointF qRange = qProperty.GetPointF("Range", QPointF(0.0, 1.0));
    // "IncludeSpinbox" has to be the same as when the row was built. If it asks for the kind of
    // editor that is not there, nothing is changed.
    if (qProperty.GetBool("IncludeSpinbox", true)) {
        if (m_qSpinBoxes.size() < 2)
            return;
        QSpinBox* pMin = m_qSpinBoxes.at(0);
        QSpinBox* pMax = m_qSpinBoxes.at(1);
        // Limits first, then the value. When the value goes from (20, 60) to (70, 90), a minimum
        // box still limited to 60 would stop at 60 instead of taking 70.
        pMin->setRange(CustomToInt(qRange.x()), CustomToInt(qValue.y()));
        pMin->setValue(CustomToInt(qValue.x()));
        pMax->setRange(CustomToInt(qValue.x()), CustomToInt(qRange.y()));
        pMax->setValue(CustomToInt(qValue.y()));
    } else if (!m_qRangeSliders.isEmpty()) {
        CRangeSlider* pSlider = m_qRangeSliders.first();
        pSlider->SetRange(qRange.x(), qRange.y());
        pSlider->SetValue(0, qValue.x());
        pSlider->SetValue(1, qValue.y());
    }
}

// Creates nothing: it refreshes the editor that AddProperty made for the same property code, and a
// kind of widget that is absent is skipped. The label keeps its first text, and codes without a
// case here leave the row as it is.
void CCustomDataWidget::UpdateProperty(const CDataProperty& qProperty)
{
    switch (qProperty.GetInt("Property", 12)) {
    case 0:
    case 1:
    case 5:
        if (!m_qLineEdits.isEmpty())
            m_qLineEdits.first()->setText(qProperty.GetString("Value", QString()));
        break;
    case 2:
        m_qColor = qProperty.GetColor("Value", QColor(0, 0, 0));
        if (!m_qLineEdits.isEmpty())
            m_qLineEdits.first()->setText(m_qColor.name());
        if (!m_qPushButtons.isEmpty())
            m_qPushButtons.first()->setStyleSheet(QString("background-color: %1").arg(m_qColor.name()));
        break;
    case 3:
        m_qFont = qProperty.GetFont("Value", QFont());
        if (!m_qPushButtons.isEmpty())
            ShowFontOnButton(m_qPushButtons.first());
        break;
    case 4: {
        if (m_qComboBoxes.isEmpty())
            break;
        QComboBox* pCombo = m_qComboBoxes.first();
        const QStringList qTexts = qProperty.GetStringList("PossibleValues", QStringList());
        // With an equal number of entries the texts are replaced in place, which keeps the
        // selection and sends no index change. Otherwise the list is refilled, and m_bUpdating
        // holds back the changes that clear() and addItems() cause, such as the index going to -1
        // and then to 0.
        if (pCombo->count() == qTexts.size()) {
            for (int i = 0; i < qTexts.size(); ++i)
                pCombo->setItemText(i, qTexts.at(i));
        } else {
            m_bUpdating = true;
            pCombo->clear();
            pCombo->addItems(qTexts);
            m_bUpdating = false;
        }
        // This runs with m_bUpdating off, so an index that differs from the current one is
        // reported as if the user had chosen it. After a refill that ended at 0, a value of 2
        // sends a signal and a value of 0 does not.
        pCombo->setCurrentIndex(pCombo->count() > 0 ? CustomToInt(double(qProperty.GetInt("Value", 0))) : -1);
        break;
    }
    case 7:
        if (!m_qCheckBoxes.isEmpty())
            m_qCheckBoxes.first()->setChecked(qProperty.GetBool("Value", true));
        break;
    case 8: {
        const qint64 nValue = qProperty.GetInt("Value", 999999);
        const QPoint qRange = qProperty.GetPoint("Range", QPoint(0, 1));
        if (!m_qSpinBoxes.isEmpty()) {
            QSpinBox* pSpin = m_qSpinBoxes.first();
            pSpin->setRange(qRange.x(), qRange.y());
            // SlotSpinBoxChanged does not look at m_bUpdating, so a value that really changes here
            // is sent out as SignalSpinBoxChanged. Setting the value already shown emits no
            // valueChanged, which ends a round trip through a receiver that updates this row.
            pSpin->setValue(CustomToInt(double(nValue)));
            pSpin->setSpecialValueText(qProperty.GetString("SpecialValueText", QString()));
        }
        if (qProperty.GetBool("IncludeSlider", true) && !m_qSingleSliders.isEmpty()) {
            m_qSingleSliders.first()->SetRange(qRange.x(), qRange.y());
            m_qSingleSliders.first()->SetValue(0, double(nValue));
        }
        break;
    }
    case 9:
        if (!m_qSingleSliders.isEmpty()) {
            const QPointF qRange = qProperty.GetPointF("Range", QPointF(0.0, 1.0));
            m_qSingleSliders.first()->SetRange(qRange.x(), qRange.y());
            m_qSingleSliders.first()->SetValue(0, qProperty.GetDouble("Value", CustomNotSet));
        }
        break;
    case 10:
        ShowMinMax(qProperty);
        break;
    default:
        break;
    }
}

bool CCustomDataWidget::CheckLineEdit(QLineEdit* pLineEdit, qint64 nValidation)
{
    const bool bValid = ValidateValueText(pLineEdit->text(), int(nValidation), -DBL_MAX, DBL_MAX);
    // Starting from the normal palette each time is what takes the red away again once the text is
    // valid.
    QPalette qPalette = m_qNormalPalette;
    if (!bValid)
        qPalette.setColor(QPalette::Text, Qt::red);
    pLineEdit->setPalette(qPalette);
    return bValid;
}

// Gives the index of the line edit whose signal is being handled, or -1 if the row is being
// updated, the sender is not a listed edit or its text is invalid. It relies on sender(), so it
// works only when called from a slot that a signal has started. As a side effect it colours the
// text.
int CCustomDataWidget::CheckedSenderLineEdit()
{
    if (m_bUpdating)
        return -1;
    const int nIndex = m_qLineEdits.indexOf(qobject_cast<QLineEdit*>(sender()));
    if (nIndex < 0 || !CheckLineEdit(m_qLineEdits.at(nIndex), m_qValidations.value(nIndex, 0)))
        return -1;
    return nIndex;
}

void CCustomDataWidget::SlotLineEdit_editingFinished()
{
    const int nIndex = CheckedSenderLineEdit();
    if (nIndex >= 0)
        emit SignalLineEdit_editingFinished(m_qPosition, nIndex);
}

void CCustomDataWidget::SlotLineEdit_textChanged(const QString& sText)
{
    // Runs on every change of the text, so the colour follows the typing, while invalid
    // intermediate text is not reported.
    const int nIndex = CheckedSenderLineEdit();
    if (nIndex >= 0)
        emit SignalLineEdit_textChanged(m_qPosition, nIndex, sText);
}

void CCustomDataWidget::SlotPushButton_clicked()
{
    if (m_bUpdating)
        return;
    emit SignalPushButton_clicked(m_qPosition, m_qPushButtons.indexOf(qobject_cast<QPushButton*>(sender())));
}

void CCustomDataWidget::SlotTextChanged()
{
    if (m_qLineEdits.isEmpty())
        return;
    // Takes the first edit and not the sender, which fits a row built from one property. Invalid
    // text turns red and is not reported.
    QLineEdit* pLineEdit = m_qLineEdits.first();
    if (CheckLineEdit(pLineEdit, m_qValidations.value(0, 0)))
        emit SignalTextChanged(m_qPosition, pLineEdit->text());
}

void CCustomDataWidget::SlotComboBoxChanged(int nIndex)
{
    if (!m_bUpdating)
        emit SignalComboBoxChanged(m_qPosition, nIndex);
}

void CCustomDataWidget::SlotSpinBoxChanged(int nValue)
{
    emit SignalSpinBoxChanged(m_qPosition, nValue);
}

void CCustomDataWidget::SlotSpinBoxEditingFinished()
{
    if (auto* pSpin = qobject_cast<QSpinBox*>(sender()))
        emit SignalSpinBoxChanged(m_qPosition, pSpin->value());
}

void CCustomDataWidget::SlotSliderChanged(double dValue)
{
    emit SignalSliderChanged(m_qPosition, dValue);
}

void CCustomDataWidget::SlotMinIntChanged(int nValue)
{
    // Only one half of the pair is real. A minimum moved to 25 is sent as (25, 999999), and a
    // maximum moved to 25 as (999999, 25).
    emit SignalMinMaxChanged(m_qPosition, QPointF(nValue, CustomNotSet));
}

void CCustomDataWidget::SlotMinDoubleChanged(double dValue)
{
    emit SignalMinMaxChanged(m_qPosition, QPointF(dValue, CustomNotSet));
}

void CCustomDataWidget::SlotMaxIntChanged(int nValue)
{
    emit SignalMinMaxChanged(m_qPosition, QPointF(CustomNotSet, nValue));
}

void CCustomDataWidget::SlotMaxDoubleChanged(double dValue)
{
    emit SignalMinMaxChanged(m_qPosition, QPointF(CustomNotSet, dValue));
}

void CCustomDataWidget::SlotCheckboxChecked()
{
    if (!m_qCheckBoxes.isEmpty())
        emit SignalCheckboxChanged(m_qPosition, m_qCheckBoxes.first()->isChecked());
}

void CCustomDataWidget::SlotButtonClicked()
{
    emit SignalButtonPressed(m_qPosition);
}

void CCustomDataWidget::SlotChooseFont()
{
    // The dialog works on a copy. If it is cancelled nothing is sent, and even after a choice
    // m_qFont and the button text stay as they were until UpdateProperty brings the new font.
    // SlotChooseColor treats m_qColor and the swatch in the same way.
    QFont qFont = m_qFont;
    if (UserPrompt()->GetFont(QString(), qFont))
        emit SignalFontChanged(m_qPosition, qFont);
}

void CCustomDataWidget::SlotChooseColor()
{
    QColor qColor = m_qColor;
    if (UserPrompt()->GetColor(QString(), qColor))
        emit SignalColorChanged(m_qPosition, qColor);
}
