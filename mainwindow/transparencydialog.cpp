/*
 * Keeps a slider and a spin box on one value, reports its changes, and lets a hook shared by all
 * instances replace the modal run.
 */
#include "mainwindow/transparencydialog.h"

#include "core/modaldialog.h"

#include "ui_transparencydialog.h"

namespace {

CTransparencyDialog::RunHook& TransparencyRunHook()
{
    static CTransparencyDialog::RunHook s_fHook;
    return s_fHook;
}

} // namespace

CTransparencyDialog::CTransparencyDialog(int nTransparency, QWidget* pParent)
    : QDialog(pParent), m_pUi(new Ui::CTransparencyDialog)
{
    m_pUi->setupUi(this);
    m_pUi->m_pTransparencySlider->setValue(nTransparency);
    m_pUi->m_pTransparencySB->setValue(nTransparency);
    // The two-way link comes to rest because setValue emits valueChanged only when the value
    // really changes.
    connect(m_pUi->m_pTransparencySlider, &QSlider::valueChanged, m_pUi->m_pTransparencySB, &QSpinBox::setValue);
    connect(m_pUi->m_pTransparencySB, qOverload<int>(&QSpinBox::valueChanged), m_pUi->m_pTransparencySlider,
            &QSlider::setValue);
    // Connected after the initial values are set, so the opening value is not reported. A change
    // in the spin box arrives here through the slider.
    connect(m_pUi->m_pTransparencySlider, &QSlider::valueChanged, this, &CTransparencyDialog::SignalTransparencyChanged);
    connect(m_pUi->m_pOKB, &QPushButton::clicked, this, &QDialog::accept);
}

CTransparencyDialog::~CTransparencyDialog()
{
    delete m_pUi;
}

void CTransparencyDialog::SetRunHook(const RunHook& fHook)
{
    // An empty function brings the modal run back.
    TransparencyRunHook() = fHook;
}

int CTransparencyDialog::Run()
{
    return TransparencyRunHook() ? TransparencyRunHook()(*this) : RunModalDialog(*this);
}

int CTransparencyDialog::GetTransparency() const
{
    return m_pUi->m_pTransparencySlider->value();
}

void CTransparencyDialog::SetTransparency(int nTransparency)
{
    m_pUi->m_pTransparencySlider->setValue(nTransparency);
}
