// The window's own tool bars: file, edit, zoom, align, display, analyze,
// mask and threshold. The controls made here start neutral; the refresh
// steps fill them from the active simulation and its selection.
#include "mainwindow/mainwindow.h"

#include "core/preferences.h"
#include "docks/multiplehandleslider.h"
#include "docks/sliderwithvalue.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The current action of the rotation-axis button for the preference
// "Display.RotationAxisVisibility": 0 hide, 2 on rotation, anything else always.
const char* RotationAxisActionName(qint64 nVisibility)
{
    // The returned text is looked up as an action name, so it has to match the names given to the
    // rotation-axis button in CreateToolBars.
    switch (nVisibility) {
    case 0:
        return "Rot. Axis: Hide";
    case 2:
        return "Rot. Axis: On Rotation";
    default:
        return "Rot. Axis: Always";
    }
}

} // namespace

// Builds the bars from actions and buttons that must already exist: the named actions, the New and
// Analyze buttons, the camera actions and the toggles for children, masks and the analysis window.
// The local helpers come first, then one block for each bar; the order of the calls is the order
// on screen.
void CMainWindow::CreateToolBars()
{
    // Actions by name onto a tool bar.
    auto fAddActions = [this](QToolBar* pToolBar, std::initializer_list<const char*> qNames) {
        for (const char* szName : qNames)
            pToolBar->addAction(GetAction(szName));
    };
    // A widget the window deletes when it closes, named after its member.
    auto fKeep = [this](QWidget* pWidget, const char* szName) {
        pWidget->setObjectName(szName);
        m_qWidgets.append(pWidget);
    };
    auto fLabel = [this](QToolBar* pToolBar, const QString& sText) {
        // The label goes into the same list as the widgets of fKeep but gets no object name. It is
        // returned so that the caller can still change it, as the threshold picture does.
        auto* pLabel = new QLabel(sText);
        m_qWidgets.append(pLabel);
        pToolBar->addWidget(pLabel);
        return pLabel;
    };
    // A button whose menu lists alternatives and which shows and runs the
    // last one chosen; its own tips stay whichever action is current.
    auto fCurrentButton = [this](QToolBar* pToolBar, std::initializer_list<const char*> qNames,
                                 const char* szCurrent, const QString& sToolTip, const QString& sStatusTip) {
        // The actions are shared with other places by name and are not copied, so a change to one
        // shows wherever it is used. szCurrent should be among qNames, or the button would start
        // with an action its menu does not offer.
        QToolButton* pButton = NewToolButton();
        for (const char* szName : qNames)
            pButton->addAction(GetAction(szName));
        pButton->setPopupMode(QToolButton::MenuButtonPopup);
        pButton->setToolTip(sToolTip);
        pButton->setStatusTip(sStatusTip);
        SlotInitializeToolButton(pButton, GetAction(szCurrent));
        // QToolButton emits triggered with the action that ran; SlotToolButtonClicked is told of
        // it for each button made here.
        connect(pButton, &QToolButton::triggered, this, &CMainWindow::SlotToolButtonClicked);
        pToolBar->addWidget(pButton);
        return pButton;
    };
    // A button that only opens its menu.
    auto fMenuButton = [this](QToolBar* pToolBar, const QList<QAction*>& qActions, const QString& sIcon,
                              const QString& sToolTip, const QString& sStatusTip) {
        QToolButton* pButton = NewToolButton();
        // There is no current action and no triggered handler here; the actions in the menu do
        // their work through their own connections.
        pButton->addActions(qActions);
        pButton->setPopupMode(QToolButton::InstantPopup);
        pButton->setIcon(QIcon(sIcon));
        pButton->setToolTip(sToolTip);
        pButton->setStatusTip(sStatusTip);
        pToolBar->addWidget(pButton);
        return pButton;
    };
    auto fActions = [this](std::initializer_list<const char*> qNames) {
        QList<QAction*> qActions;
        for (const char* szName : qNames)
            qActions << GetAction(szName);
        return qActions;
    };

    // File.
    QToolBar* pFile = CreateToolBar("File Toolbar", Qt::TopToolBarArea, "File");
    pFile->addWidget(m_pNewButton);
    fAddActions(pFile, {"Save", "Open..."});
    pFile->addWidget(m_pAnalyzeButton);
    fAddActions(pFile, {"Import...", "Export..."});

    // Edit; "Mirror..." is invisible and shows no button.
    QToolBar* pEdit = CreateToolBar("Edit Toolbar", Qt::TopToolBarArea, "Edit");
    fAddActions(pEdit, {"Undo", "Redo", "Duplicate", "Delete", "Translate...", "Rotate...", "Scale...", "Mirror...",
                        "Reset Transform"});

    // Zoom; zooming in and out repeats while the button is held down.
    QToolBar* pZoom = CreateToolBar("Zoom Toolbar", Qt::RightToolBarArea, "Zoom");
    fAddActions(pZoom, {"Zoom In", "Zoom Out", "Zoom To Fit", "Zoom To Selection", "Zoom Box", "Reset View"});
    for (const char* szName : {"Zoom In", "Zoom Out"}) {
        // The tool bar makes the button for an action itself, so it has to be asked for after the
        // action was added. The cast gives null if the bar shows the action with some other
        // widget.
        if (auto* pButton = qobject_cast<QToolButton*>(pZoom->widgetForAction(GetAction(szName)))) {
            pButton->setAutoRepeat(true);
            // The first repeat comes after 300 ms and the next ones every 60 ms, so holding the
            // button for one second gives about a dozen zoom steps.
            pButton->setAutoRepeatDelay(300);
            pButton->setAutoRepeatInterval(60);
        }
    }

    // Align, then the four cameras.
    QToolBar* pAlign = CreateToolBar("Align Toolbar", Qt::RightToolBarArea, "Align");
    fAddActions(pAlign, {"X Positive", "X Negative", "Y Positive", "Y Negative", "Z Positive", "Z Negative",
                         "+90[deg] Rotation", "-90[deg] Rotation"});
    // Cameras count from 1 in the icon and the tip but from 0 in the lists: k = 1 takes the
    // actions at 0 and camera1.ico. Both lists need at least four actions.
    for (int k = 1; k <= 4; ++k) {
        fMenuButton(pAlign, {m_qSaveCameraActions[k - 1], m_qLoadCameraActions[k - 1]},
                    QString(":/Icons/camera%1.ico").arg(k), QString("Save / Load Camera %1 Position").arg(k),
                    QString());
    }

    // Display.
    QToolBar* pDisplay = CreateToolBar("Display Toolbar", Qt::TopToolBarArea, "Display");
    pDisplay->addAction(m_pApplyToChildrenAction);
    fCurrentButton(pDisplay, {"Show", "Hide"}, "Show", "Show / Hide Item", "Set visibility of selected item(s)");
    // Starts from the stored preference instead of a fixed choice. When nothing is stored, the
    // fallback 1 leads to the default case, "Rot. Axis: Always".
    QToolButton* pAxis = fCurrentButton(
        pDisplay, {"Rot. Axis: Hide", "Rot. Axis: Always", "Rot. Axis: On Rotation"},
        RotationAxisActionName(CPreferences::Instance().GetInt("Display.RotationAxisVisibility", 1)),
        "Rotation-Coordinate Axis Visibility", "Choose when the rotation-coordinate axis triad is shown in the viewport");
    pAxis->setToolButtonStyle(Qt::ToolButtonIconOnly);
    fCurrentButton(pDisplay, {"Outline", "Wireframe", "Shaded", "Shaded & Wireframe", "Contour", "Nodes", "Vector"},
                   "Outline", "Set Display Mode", "Set display mode of selected item(s)");

    // Transparency: the button applies the slider's value, its menu holds
    // only the slider.
    {
        // The button re-reads its current action whenever the action changes,
        // so the icon goes on the action, which no other place shows.
        QAction* pTransparency = GetAction("Transparency");
        pTransparency->setIcon(QIcon(":/Icons/transparent.png"));
        QToolButton* pButton = NewToolButton();
        pButton->setPopupMode(QToolButton::MenuButtonPopup);
        pButton->setToolTip(pTransparency->text());
        SlotInitializeToolButton(pButton, pTransparency);
        // Hidden from the menu; Qt disables an invisible action and the
        // button with it, but the button must still apply the slider.
        pTransparency->setVisible(false);
        // This has to follow setVisible(false): the button reacts to the action's change at once,
        // and enabling it earlier would be undone by that.
        pButton->setEnabled(true);
        connect(pButton, &QToolButton::triggered, this, &CMainWindow::SlotToolButtonClicked);
        // The click covers what the slider cannot: valueChanged is not emitted when the value
        // stays the same, so a slider resting at 40 needs the button to apply 40 again.
        connect(pButton, &QToolButton::clicked, this, &CMainWindow::SlotAlphaChanged);

        m_pAlphaSlider = new CSliderWithValue(nullptr);
        m_pAlphaSlider->setObjectName("m_pAlphaSlider");
        m_pAlphaSlider->setOrientation(Qt::Horizontal);
        // Range and start value are set before the connection below, so building the bar does not
        // call SlotAlphaChanged.
        m_pAlphaSlider->setRange(0, 100);
        m_pAlphaSlider->setValue(0);
        connect(m_pAlphaSlider, &QSlider::valueChanged, this, &CMainWindow::SlotAlphaChanged);
        auto* pSliderAction = new QWidgetAction(pButton);
        // The widget action takes ownership of the slider, and the button owns the action. That is
        // why the slider is named by hand and kept out of fKeep's list, which would make a second
        // owner.
        pSliderAction->setDefaultWidget(m_pAlphaSlider);
        pButton->addAction(pSliderAction);
        pDisplay->addWidget(pButton);
    }

    fCurrentButton(pDisplay, {"Hide Nodes", "Show Nodes"}, "Hide Nodes", "Show / Hide Item Nodes",
                   "Set visibility of selected item(s) nodes");
    fMenuButton(pDisplay, fActions({"Mirror About X-Axis", "Mirror About Y-Axis", "Mirror About Z-Axis"}),
                ":/Icons/mirror.png", "Mirror Display", "Toggle mirror display about X/Y/Z axis");

    m_pMirrorOffsetT = new QLabel(" Offset: ");
    fKeep(m_pMirrorOffsetT, "m_pMirrorOffsetT");
    m_pMirrorOffsetT->setEnabled(false);
    pDisplay->addWidget(m_pMirrorOffsetT);
    // Each row pairs the address of a member with its object name and axis letter. The loop writes
    // the new edit through that address, so the second row fills m_pMirrorOffsetYE.
    const struct
    {
        QLineEdit** ppEdit;
        const char* szName;
        const char* szAxis;
    } s_qOffsets[] = {{&m_pMirrorOffsetXE, "m_pMirrorOffsetXE", "X"},
                      {&m_pMirrorOffsetYE, "m_pMirrorOffsetYE", "Y"},
                      {&m_pMirrorOffsetZE, "m_pMirrorOffsetZE", "Z"}};
    for (const auto& sOffset : s_qOffsets) {
        auto* pEdit = new QLineEdit("0");
        fKeep(pEdit, sOffset.szName);
        pEdit->setMinimumWidth(50);
        pEdit->setMaximumWidth(60);
        pEdit->setToolTip(QString("Mirror %1-Axis Plane Offset").arg(sOffset.szAxis));
        pEdit->setPlaceholderText(sOffset.szAxis);
        // With a validator set, QLineEdit emits editingFinished only for acceptable text, so an
        // empty field or a lone minus sign does not reach SlotMirrorOffsetChanged. The edit is the
        // validator's parent and deletes it.
        pEdit->setValidator(new QDoubleValidator(pEdit));
        // The edits start disabled like their label; nothing in this method enables them.
        pEdit->setEnabled(false);
        connect(pEdit, &QLineEdit::editingFinished, this, &CMainWindow::SlotMirrorOffsetChanged);
        pDisplay->addWidget(pEdit);
        *sOffset.ppEdit = pEdit;
    }

    fMenuButton(pDisplay, fActions({"Demotion.None", "Demotion.Wireframe", "Demotion.Bounding Box"}),
                ":/Icons/lightning.png", "Demotion",
                "Set display demotion mode during rotation/pan for faster interaction");
    fMenuButton(pDisplay, fActions({"Wireframe Color", "Line Thickness", "Shade Color", "Rainbow Color"}),
                ":/Icons/color.png", "Set Color", "Set color of selected item(s)");
    fCurrentButton(pDisplay, {"Grid On Nodes", "Grid On Cell Center"}, "Grid On Nodes", "Set Grid Display",
                   "Set selected item(s) grid to be displayed on nodes / cell centers");

    // Analyze.
    QToolBar* pAnalyze = CreateToolBar("Analyze Toolbar", Qt::TopToolBarArea, "Analyze");
    fLabel(pAnalyze, "Scalar: ");
    pAnalyze->addAction(GetAction("Browse.Scalar"));
    m_pScalarFunctionE = new QLineEdit;
    fKeep(m_pScalarFunctionE, "m_pScalarFunctionE");
    m_pScalarFunctionE->setFixedWidth(100);
    // editingFinished comes on Enter and also when the field loses focus, even if the text was not
    // changed, so the slot has to cope with being called for the same text again.
    connect(m_pScalarFunctionE, &QLineEdit::editingFinished, this, &CMainWindow::SlotOnScalarFunctionEntered);
    pAnalyze->addWidget(m_pScalarFunctionE);
    fLabel(pAnalyze, " Vector: ");
    pAnalyze->addAction(GetAction("Browse.Vector"));
    m_pVectorFunctionE = new QLineEdit;
    fKeep(m_pVectorFunctionE, "m_pVectorFunctionE");
    m_pVectorFunctionE->setFixedWidth(100);
    connect(m_pVectorFunctionE, &QLineEdit::editingFinished, this, &CMainWindow::SlotOnVectorFunctionEntered);
    pAnalyze->addWidget(m_pVectorFunctionE);
    // The first name is listed and also made current, so the button offers "Show Holes" until
    // another choice is made.
    fCurrentButton(pAnalyze, {"Show Holes", "Hide Holes"}, "Show Holes", "Show / Hide Holes",
                   "Set holes' visibility of selected item(s)");
    fCurrentButton(pAnalyze, {"Geometry", "Scalar"}, "Geometry", "Set Display Method",
                   "Set display method of selected item(s)");
    fAddActions(pAnalyze, {"Colormap", "Transparency.Global", "Vector Dialog", "Unify"});
    pAnalyze->addAction(m_pAnalyzeWindowAction);

    // The bind-to-local control: no tool bar shows it, its state is still
    // kept by the bind-to-local command.
    m_pBindToLocalCB = new QCheckBox("Bind To Local");
    m_pBindToLocalCB->setObjectName("m_pBindToLocalCB");
    m_pBindToLocalCB->setIcon(QIcon(":/Icons/pin.png"));
    // In tristate mode a click steps from unchecked to partly checked to checked and back, so the
    // slot can meet the middle state as a result of a click too.
    m_pBindToLocalCB->setTristate(true);
    m_pBindToLocalCB->setCheckState(Qt::Unchecked);
    // clicked is emitted for the user's clicks and not for setCheckState, so code that updates the
    // box does not run the command.
    connect(m_pBindToLocalCB, &QCheckBox::clicked, this, &CMainWindow::SlotBindLocalRange);
    // The action has no parent, so Qt's object tree does not delete it; m_qActions keeps hold of
    // it. The check box belongs to the action from setDefaultWidget on and is therefore not passed
    // to fKeep.
    m_pBindToLocalAction = new QWidgetAction(nullptr);
    m_pBindToLocalAction->setText("Bind To Local");
    m_pBindToLocalAction->setIcon(QIcon(":/Icons/pin.png"));
    m_pBindToLocalAction->setDefaultWidget(m_pBindToLocalCB);
    m_qActions.append(m_pBindToLocalAction);
    m_qNamedActions.insert("Bind To Local", m_pBindToLocalAction);

    // Mask: the modules append their toggles after the separator.
    m_pMaskToolBar = CreateToolBar("Mask Toolbar", Qt::TopToolBarArea, "Mask");
    m_pMaskToolBar->addAction(m_pToggleMasksAction);
    m_pMaskToolBar->addSeparator();

    // Threshold.
    QToolBar* pThreshold = CreateToolBar("Threshold Toolbar", Qt::TopToolBarArea, "Threshold");
    pThreshold->layout()->setSpacing(5);
    m_pThresholdCB = new QCheckBox;
    fKeep(m_pThresholdCB, "m_pThresholdCB");
    m_pThresholdCB->setTristate(true);
    m_pThresholdCB->setCheckState(Qt::Unchecked);
    // As with the bind-to-local box, clicked keeps a state set by code from running the command.
    connect(m_pThresholdCB, &QCheckBox::clicked, this, &CMainWindow::SlotThresholdEnable);
    pThreshold->addWidget(m_pThresholdCB);
    QLabel* pPicture = fLabel(pThreshold, QString());
    pPicture->setPixmap(QPixmap(":/Icons/threshold.png"));
    // The picture is scaled to the label, so the fixed size of 20 by 20 holds whatever size the
    // icon file has.
    pPicture->setScaledContents(true);
    pPicture->setFixedSize(20, 20);
    fLabel(pThreshold, "Threshold: ");
    m_pThresholdVariableE = new QLineEdit;
    fKeep(m_pThresholdVariableE, "m_pThresholdVariableE");
    // The user cannot type a variable here; the browse action beside the field is the way to
    // choose one.
    m_pThresholdVariableE->setReadOnly(true);
    m_pThresholdVariableE->setFixedWidth(100);
    pThreshold->addWidget(m_pThresholdVariableE);
    pThreshold->addAction(GetAction("Browse.Threshold"));
    fLabel(pThreshold, "Min ");
    m_pMinThresholdE = new QLineEdit;
    fKeep(m_pMinThresholdE, "m_pMinThresholdE");
    m_pMinThresholdE->setFixedWidth(70);
    // No validator is set here, unlike for the mirror offsets, so the slot is called with whatever
    // text is left in the field, an empty one included.
    connect(m_pMinThresholdE, &QLineEdit::editingFinished, this, &CMainWindow::SlotMinThresholdEditingFinished);
    pThreshold->addWidget(m_pMinThresholdE);
    m_pThresholdSlider = new CRangeSlider;
    fKeep(m_pThresholdSlider, "m_pThresholdSlider");
    m_pThresholdSlider->setOrientation(Qt::Horizontal);
    m_pThresholdSlider->setMinimumWidth(300);
    // Set up before the two connections below, so these settings cannot reach the threshold slots
    // while the bar is being built.
    m_pThresholdSlider->m_bFixedRange = true;
    m_pThresholdSlider->SetInverted(false);
    // The slider and the two edits each have their own slots and are not connected to one another.
    // Keeping the numbers and the handles in step is left to those slots, so a change to one
    // control's handling has to consider the other.
    connect(m_pThresholdSlider, &CRangeSlider::MinValueChanged, this, &CMainWindow::SlotMinThresholdChanged);
    connect(m_pThresholdSlider, &CRangeSlider::MaxValueChanged, this, &CMainWindow::SlotMaxThresholdChanged);
    pThreshold->addWidget(m_pThresholdSlider);
    fLabel(pThreshold, "Max ");
    m_pMaxThresholdE = new QLineEdit;
    fKeep(m_pMaxThresholdE, "m_pMaxThresholdE");
    m_pMaxThresholdE->setFixedWidth(70);
    // The counterpart of the Min field, placed to the right of the slider so that the bar reads
    // from the lower to the upper limit.
    connect(m_pMaxThresholdE, &QLineEdit::editingFinished, this, &CMainWindow::SlotMaxThresholdEditingFinished);
    pThreshold->addWidget(m_pMaxThresholdE);
}
