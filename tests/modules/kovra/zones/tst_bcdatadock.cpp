// The Kovra boundary-condition dock on a simulation of two linked zones and
// a third one, with their condition faces in two views: the form, what each
// editor writes (into the linked zones too) as one undo step, the index
// ranges, the component fractions, the transparency, the title, the choice
// per simulation, and zones or conditions that vanish while shown.
#include "docks/listdialog.h"
#include "modules/kovra/zones/bcdatadock.h"
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/drawable/drawable.h"
#include "render/selectable/selectablemanager.h"
#include "support/gridfixture.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"
#include "support/solverdocktesting.h"
#include "support/testsimulation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBox>
#include <QtTest>

#include "docks/multiplehandleslider.h"

namespace {

const qint64 s_nBCDockView = CKovraZoneWorld::FirstView;

// A key's value as text, or "absent".
QString BCKeyText(const CItem* pItem, const QString& sKey)
{
    const double d = pItem->GetDouble(sKey, -1.25);
    if (!(d == -1.25 && pItem->GetDouble(sKey, -2.5) == -2.5))
        return QString::number(d, 'g', 12);
    const qint64 n = pItem->GetInt(sKey, -123);
    if (!(n == -123 && pItem->GetInt(sKey, -321) == -321))
        return QString::number(n);
    const bool b = pItem->GetBool(sKey, false);
    if (!(!b && pItem->GetBool(sKey, true)))
        return b ? "true" : "false";
    return "absent";
}

// Wing and Twin are linked zones over one grid block, each with condition
// 1 on Kmin (a wall); Alone, not linked, has condition 1 on Imin (a
// farfield) and 2 on Jmax (a wall).
class CBCDockWorld
{
public:
    CBCDockWorld()
        : m_pDock(new CBCDataDock)
    {
        const IVector3D n(5, 4, 3);
        const bool bGrid = GridFixture::WritePlot3D(w.File("g.x"), {n});
        Q_ASSERT(bGrid);
        Q_UNUSED(bGrid);
        pWing = w.AddZone(n, w.File("g.x"), 0);
        pTwin = w.AddZone(n, w.File("g.x"), 0);
        pAlone = w.AddZone(IVector3D(6, 7, 8));
        pWing->SetText(0, "Wing");
        pTwin->SetText(0, "Twin");
        pAlone->SetText(0, "Alone");
        pWing->SetLinked(true);
        pTwin->SetLinked(true);
        pWing->AddBC(4, 0, true);
        pTwin->AddBC(4, 0, true);
        pAlone->AddBC(0, 1, true);
        pAlone->AddBC(3, 0, true);
        // As the main window connects its docks.
        QObject::connect(CSelectableManager::Instance(), SIGNAL(SignalSelectableDeleted(ISelectable*)), m_pDock,
                         SLOT(SlotSelectableDeleted(ISelectable*)));
    }
    ~CBCDockWorld() { delete m_pDock; }
    CBCDockWorld(const CBCDockWorld&) = delete;
    CBCDockWorld& operator=(const CBCDockWorld&) = delete;

    CKovraTestSimulation* Simulation() const { return w.m_pSimulation; }
    int Undos() const { return Simulation()->GetUndoCount(); }

    static ISelectable* Face(const CZone* pZone, qint64 nId, qint64 nView = s_nBCDockView)
    {
        return pZone->GetBCSelectables(nView, nId).value(0);
    }
    void Pick(const QVector<ISelectable*>& qFaces) { m_pDock->SlotSelectableDoubleClicked(qFaces); }

    template <class T = QWidget> T* Child(const char* szName) const
    {
        T* p = m_pDock->findChild<T*>(QString::fromLatin1(szName));
        if (!p)
            qFatal("no widget %s", szName);
        return p;
    }
    QComboBox* Combo(const char* szName) const { return Child<QComboBox>(szName); }
    QStringList Items(const char* szName) const
    {
        QStringList q;
        for (int i = 0; i < Combo(szName)->count(); ++i)
            q << Combo(szName)->itemText(i);
        return q;
    }
    bool Shown(const char* szName) const { return !Child(szName)->isHidden(); }
    bool Enabled(const char* szName) const { return Child(szName)->isEnabled(); }

    CScriptedPrompt m_qPrompt;
    CKovraZoneWorld w;
    CZone* pWing = nullptr;
    CZone* pTwin = nullptr;
    CZone* pAlone = nullptr;
    CBCDataDock* m_pDock;
};

} // namespace

class TestBCDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LoadMulvComponents(); }

    // Right after construction nothing is shown: the form's title, "None",
    // "Default", empty fields with their placeholders, and the choice lists
    // in their tables' order.
    void formBeforeAnyChoice()
    {
        CBCDockWorld d;
        QCOMPARE(d.m_pDock->windowTitle(), QString("Boundary: [Zone NONAME]"));
        QCOMPARE(d.m_pDock->GetTitleText(), QString());
        QCOMPARE(d.Child<QPushButton>("m_pLogiZoneB")->text(), QString("None"));
        QCOMPARE(d.Combo("m_pSurfacePriorityCB")->currentText(), QString("Default"));
        for (const char* szName : {"m_pUE", "m_pMuTE", "m_pVFE", "m_pGasFractionE"}) {
            QVERIFY2(d.Child<QLineEdit>(szName)->text().isEmpty(), szName);
            QCOMPARE(d.Child<QLineEdit>(szName)->placeholderText(), QString("Not Set"));
        }
        QCOMPARE(d.Child<QLineEdit>("m_pSurfaceAngleTolE")->placeholderText(), QString("Default"));
        QCOMPARE(d.Items("m_pWallFunctionCB"), QStringList({"Default", "Automatic", "Nichols", "None"}));
        QCOMPARE(d.Items("m_pTypeCB"), QStringList({"Wall", "Farfield", "Symmetry", "Axis", "Periodic", "Omesh",
                                                    "Emesh", "Intake", "None"}));
        QCOMPARE(d.Items("m_pFaceCB").last(), QString("Kmax"));
        auto* pToolBox = d.Child<QToolBox>("m_pToolBox");
        QCOMPARE(pToolBox->count(), 3);
        QCOMPARE(pToolBox->currentIndex(), 0);
        QVERIFY(!(d.m_pDock->features() & QDockWidget::DockWidgetClosable));
        QCOMPARE(d.Child<QTableWidget>("m_pComponentsTable")->horizontalHeaderItem(1)->text(), QString("Fraction [%]"));
    }

    // A family change writes the family and sub-type 0 to the chosen
    // condition and its linked twin as one undo step; the rows follow the
    // family; the family they already have writes nothing.
    void familyChange()
    {
        CBCDockWorld d;
        d.m_pDock->show();
        d.Pick({CBCDockWorld::Face(d.pWing, 1)});
        QCOMPARE(d.Combo("m_pTypeCB")->currentIndex(), 0);
        QCOMPARE(d.Items("m_pSubTypeCB"), QStringList({"Impermeable", "No Slip", "Default"}));
        QCOMPARE(d.Combo("m_pSubTypeCB")->currentIndex(), 2);
        QVERIFY(d.Shown("m_pIsForceCB") && d.Shown("m_pWallFunctionCB"));

        d.m_pDock->on_m_pTypeCB_currentIndexChanged(0);
        QCOMPARE(d.Undos(), 0);
        d.Combo("m_pTypeCB")->setCurrentIndex(2);
        QCOMPARE(d.Undos(), 1);
        for (const CZone* pZone : {d.pWing, d.pTwin}) {
            QCOMPARE(BCKeyText(pZone, "BC.1.BCType"), QString("2"));
            QCOMPARE(BCKeyText(pZone, "BC.1.BCSubType"), QString("0"));
        }
        QCOMPARE(static_cast<CKovraBCSelectable*>(CBCDockWorld::Face(d.pTwin, 1))->GetBCType(), 2);
        QVERIFY(!d.Enabled("m_pFlowConditionPage"));
        QVERIFY(!d.Shown("m_pIsForceCB") && !d.Shown("m_pSubTypeCB"));
        QCOMPARE(d.Combo("m_pSubTypeCB")->count(), 1);
        QVERIFY(d.Simulation()->Undo());
        QCOMPARE(BCKeyText(d.pTwin, "BC.1.BCType"), QString("0"));
        QCOMPARE(BCKeyText(d.pTwin, "BC.1.BCSubType"), QString("2"));

        // Emesh on a K face offers the I and J directions.
        d.m_pDock->Refresh();
        d.Combo("m_pTypeCB")->setCurrentIndex(6);
        QCOMPARE(d.Items("m_pSubTypeCB"), QStringList({"Emesh.I", "Emesh.J"}));
        QVERIFY(d.Enabled("m_pFlowConditionPage"));
        // A face on the same axis keeps the sub-type; another axis offers
        // its own directions and writes sub-type 0 in the same undo step.
        d.Combo("m_pSubTypeCB")->setCurrentIndex(1);
        d.Combo("m_pFaceCB")->setCurrentIndex(5);
        QCOMPARE(BCKeyText(d.pTwin, "BC.1.BCSubType"), QString("1"));
        const int nSteps = d.Undos();
        d.Combo("m_pFaceCB")->setCurrentIndex(0);
        QCOMPARE(d.Items("m_pSubTypeCB"), QStringList({"Emesh.J", "Emesh.K"}));
        QCOMPARE(BCKeyText(d.pTwin, "BC.1.FaceIndex") + " " + BCKeyText(d.pTwin, "BC.1.BCSubType"), QString("0 0"));
        QCOMPARE(d.Undos(), nSteps + 1);

        // Mixed families show no family; any choice then reaches both.
        d.Pick({CBCDockWorld::Face(d.pWing, 1), CBCDockWorld::Face(d.pAlone, 1)});
        QCOMPARE(d.Combo("m_pTypeCB")->currentIndex(), -1);
        QVERIFY(!d.Shown("m_pIsForceCB"));
        QVERIFY(!d.Enabled("m_pSubTypeCB"));
        d.Combo("m_pTypeCB")->setCurrentIndex(1);
        QCOMPARE(BCKeyText(d.pAlone, "BC.1.BCType"), QString("1"));
        QCOMPARE(BCKeyText(d.pWing, "BC.1.BCType"), QString("1"));
    }

    // A Kmin condition edits I with the M boxes and J with the N boxes; the
    // limits follow the other end; the slider handles only move the boxes,
    // which write into both linked zones.
    void indexRanges()
    {
        CBCDockWorld d;
        d.Pick({CBCDockWorld::Face(d.pWing, 1)});
        QCOMPARE(d.Child<QLabel>("m_pMDirectionT")->text(), QString("I [5]"));
        QCOMPARE(d.Child<QLabel>("m_pNDirectionT")->text(), QString("J [4]"));
        QCOMPARE(d.Child<QLabel>("m_pDimensionE")->text(), QString("5 x 4 x 3"));
        auto* pMStart = d.Child<QSpinBox>("m_pMDirectionStartE");
        auto* pMEnd = d.Child<QSpinBox>("m_pMDirectionEndE");
        QCOMPARE(QString("%1..%2 %3..%4").arg(pMStart->minimum()).arg(pMStart->maximum()).arg(pMEnd->minimum()).arg(pMEnd->maximum()),
                 QString("1..5 1..5"));
        pMStart->setValue(2);
        QCOMPARE(BCKeyText(d.pWing, "BC.1.IStart"), QString("2"));
        QCOMPARE(BCKeyText(d.pTwin, "BC.1.IStart"), QString("2"));
        QCOMPARE(pMEnd->minimum(), 2);
        QCOMPARE(d.Undos(), 1);
        emit d.Child<CRangeSlider>("m_pNDirectionSlider")->MaxValueChanged(3.8);
        QCOMPARE(d.Child<QSpinBox>("m_pNDirectionEndE")->value(), 3);
        QCOMPARE(BCKeyText(d.pTwin, "BC.1.JEnd"), QString("3"));
        QCOMPARE(d.Child<QSpinBox>("m_pNDirectionStartE")->maximum(), 3);
        QCOMPARE(BCKeyText(d.pWing, "BC.1.KStart") + BCKeyText(d.pWing, "BC.1.KEnd"), QString("absentabsent"));
        QCOMPARE(d.Undos(), 2);

        // Face and priority edit one condition only; a new axis reloads the range.
        d.Child<QSpinBox>("m_pPriorityE")->setValue(3);
        QCOMPARE(BCKeyText(d.pTwin, "BC.1.Priority"), QString("3"));
        d.Combo("m_pFaceCB")->setCurrentIndex(0);
        QCOMPARE(BCKeyText(d.pTwin, "BC.1.FaceIndex"), QString("0"));
        QCOMPARE(d.Child<QLabel>("m_pMDirectionT")->text(), QString("J [4]"));
        QCOMPARE(d.Undos(), 4);

        d.Pick({CBCDockWorld::Face(d.pWing, 1), CBCDockWorld::Face(d.pAlone, 2)});
        QVERIFY(!d.Enabled("m_pClippingBox"));
        QVERIFY(!d.Enabled("m_pFaceCB") && !d.Enabled("m_pPriorityE") && !d.Enabled("m_pDimensionE"));
        QCOMPARE(d.Child<QLabel>("m_pDimensionE")->text(), QString());
        d.m_pDock->on_m_pFaceCB_currentIndexChanged(5);
        d.m_pDock->on_m_pPriorityE_valueChanged(9);
        QCOMPARE(BCKeyText(d.pWing, "BC.1.FaceIndex") + BCKeyText(d.pWing, "BC.1.Priority"), QString("03"));
        QCOMPARE(d.Undos(), 4);
    }

    // Typed parameters and the choices of the Solver page: what each writes
    // into the chosen condition and its linked twin, one undo step for a
    // change, none for text that is no number, the same value, or focus
    // passing through.
    void parametersAndChoices()
    {
        CBCDockWorld d;
        d.Pick({CBCDockWorld::Face(d.pWing, 1)});
        const struct
        {
            const char* szWidget;
            const char* szInput;
            const char* szKey;
            const char* szStored;
            int nSteps;
        } aEdits[] = {
            {"m_pUE", "12.5", "BC.1.Parameter.Vx", "12.5", 1},
            {"m_pUE", "12.5", "BC.1.Parameter.Vx", "12.5", 0},
            {"m_pUE", "abc", "BC.1.Parameter.Vx", "12.5", 0},
            {"m_pUE", "", "BC.1.Parameter.Vx", "absent", 1},
            {"m_pMuTE", "1e-3", "BC.1.Parameter.MuT", "0.001", 1},
            {"m_pSurfaceAngleTolE", "2,5", "BC.1.Parameter.SurfaceAngleTolerance", "absent", 0},
            {"m_pWallFunctionCB", "Nichols", "BC.1.WallFunc", "3", 1},
            {"m_pWallFunctionCB", "None", "BC.1.WallFunc", "0", 1},
            {"m_pWallFunctionCB", "Default", "BC.1.WallFunc", "absent", 1},
            {"m_pSurfacePriorityCB", "Surface", "BC.1.Parameter.SurfacePriority", "1", 1},
            {"m_pSurfacePriorityCB", "Default", "BC.1.Parameter.SurfacePriority", "4", 1},
            {"m_pIsForceCB", "No", "BC.1.IsForce", "false", 1},
            {"m_pIsForceCB", "Yes", "BC.1.IsForce", "absent", 1},
            {"m_pIsDistanceCB", "No", "BC.1.IsDistance", "0", 1},
            {"m_pSubTypeCB", "Impermeable", "BC.1.BCSubType", "0", 1},
        };
        for (const auto& s : aEdits) {
            const QString sCase = QString("%1 <- '%2'").arg(s.szWidget, s.szInput);
            const int nBefore = d.Undos();
            EnterWidgetValue(d.Child(s.szWidget), s.szInput);
            QVERIFY2(BCKeyText(d.pWing, s.szKey) == s.szStored, qPrintable(sCase + ": " + BCKeyText(d.pWing, s.szKey)));
            QVERIFY2(BCKeyText(d.pTwin, s.szKey) == s.szStored, qPrintable(sCase + ": twin"));
            QVERIFY2(d.Undos() == nBefore + s.nSteps, qPrintable(sCase));
        }
        QCOMPARE(BCKeyText(d.pAlone, "BC.1.Parameter.MuT"), QString("absent"));

        // Focus passing through a field that shows a value writes nothing.
        d.pWing->SetDouble("BC.1.Parameter.Pressure", 1.2345678, 999999);
        d.m_pDock->Refresh();
        auto* pPressure = d.Child<QLineEdit>("m_pPE");
        QCOMPARE(pPressure->text(), QString("1.23457"));
        const int nBefore = d.Undos();
        PassFocusThrough(pPressure);
        emit pPressure->editingFinished();
        QCOMPARE(BCKeyText(d.pWing, "BC.1.Parameter.Pressure"), QString("1.2345678"));
        QCOMPARE(d.Undos(), nBefore);

        // Differing values show "-Multiple-"; an emptied field unsets both.
        d.pAlone->SetDouble("BC.2.Parameter.MuT", 4, 999999);
        d.Pick({CBCDockWorld::Face(d.pWing, 1), CBCDockWorld::Face(d.pAlone, 2)});
        QCOMPARE(d.Child<QLineEdit>("m_pMuTE")->text(), QString("-Multiple-"));
        TypeInto(d.Child<QLineEdit>("m_pMuTE"), "");
        QCOMPARE(BCKeyText(d.pAlone, "BC.2.Parameter.MuT") + BCKeyText(d.pTwin, "BC.1.Parameter.MuT"),
                 QString("absentabsent"));
        QVERIFY(d.m_qPrompt.m_qMessages.isEmpty());
    }

    // The heat and vibrational radio groups: unset leaves the first three
    // unchecked and disabled, the other two unchecked but enabled; a click
    // sets the group even when it writes nothing.
    void radioGroups()
    {
        CBCDockWorld d;
        d.Pick({CBCDockWorld::Face(d.pAlone, 2)});
        for (const char* szName : {"m_pTRB", "m_pFRB", "m_pERB", "m_pVTRB", "m_pVFRB"})
            QVERIFY2(!d.Child<QRadioButton>(szName)->isChecked(), szName);
        QVERIFY(!d.Enabled("m_pTE") && !d.Enabled("m_pFE") && !d.Enabled("m_pEE"));
        QVERIFY(d.Enabled("m_pVTE") && d.Enabled("m_pVFE"));

        d.Child<QRadioButton>("m_pERB")->click();
        QCOMPARE(BCKeyText(d.pAlone, "BC.2.Parameter.UseFlux"), QString("2"));
        QVERIFY(d.Enabled("m_pEE") && !d.Enabled("m_pTE"));
        d.Child<QRadioButton>("m_pTRB")->click();
        QCOMPARE(BCKeyText(d.pAlone, "BC.2.Parameter.UseFlux"), QString("0"));
        QVERIFY(!d.Child<QRadioButton>("m_pERB")->isChecked());
        const int nBefore = d.Undos();
        d.Child<QRadioButton>("m_pTRB")->click();
        QCOMPARE(d.Undos(), nBefore);
        QVERIFY(d.Child<QRadioButton>("m_pTRB")->isChecked() && d.Enabled("m_pTE"));

        d.Child<QRadioButton>("m_pVFRB")->click();
        QCOMPARE(BCKeyText(d.pAlone, "BC.2.Parameter.UseVibFlux"), QString("1"));
        QVERIFY(!d.Enabled("m_pVTE") && d.Enabled("m_pVFE"));
        d.pAlone->SetDouble("BC.2.Parameter.UseFlux", 2, 999999);
        d.m_pDock->Refresh();
        QVERIFY(d.Child<QRadioButton>("m_pERB")->isChecked() && !d.Child<QRadioButton>("m_pTRB")->isChecked());
    }

    // Fractions: the dominant row reads "Inert", grey and read-only; a fresh
    // condition shows the defaults; (0, 100] is written to the condition and
    // its twin, anything else reverts the cell; a reset with Yes is one step.
    void componentFractions()
    {
        CBCDockWorld d;
        CSolver& qSolver = d.Simulation()->GetSolver();
        const QStringList& qNames = GetMulvComponentList();
        const int nN2 = qNames.indexOf("N2"), nO2 = qNames.indexOf("O2"), nNO = qNames.indexOf("NO");
        for (qint64 n : qSolver.GetMulvActiveIds())
            qSolver.SetMulvComponentActive(n, false);
        for (int n : {nN2, nO2, nNO})
            qSolver.SetMulvComponentActive(n, true);
        qSolver.SetMulvDominantComponent(nO2);
        d.Pick({CBCDockWorld::Face(d.pWing, 1)});
        auto* pTable = d.Child<QTableWidget>("m_pComponentsTable");
        QCOMPARE(pTable->rowCount(), 3);
        QCOMPARE(pTable->item(1, 0)->text(), QString("O2"));
        QCOMPARE(pTable->item(1, 1)->text(), QString("Inert"));
        QVERIFY(!(pTable->item(1, 1)->flags() & Qt::ItemIsEditable));
        QCOMPARE(pTable->item(1, 0)->background().color(), QColor(Qt::lightGray));
        QCOMPARE(pTable->item(2, 1)->text(), QString("1e-05"));
        QVERIFY(!pTable->isEnabled());

        const QString sKey = QString("BCComp.1.%1.Data").arg(nNO);
        for (const char* szBad : {"0", "-1", "100.5", "", "x"}) {
            pTable->item(2, 1)->setText(szBad);
            QVERIFY2(pTable->item(2, 1)->text() == "1e-05", szBad);
        }
        QCOMPARE(BCKeyText(d.pWing, sKey), QString("absent"));
        QCOMPARE(d.Undos(), 0);
        pTable->item(2, 1)->setText("100");
        QCOMPARE(BCKeyText(d.pWing, sKey) + BCKeyText(d.pTwin, sKey), QString("100100"));
        QCOMPARE(d.Undos(), 1);

        // The catalytic-wall box from partly checked to a full state.
        d.pAlone->SetBool("BC.2.UseComponents", true, false);
        d.Pick({CBCDockWorld::Face(d.pWing, 1), CBCDockWorld::Face(d.pAlone, 2)});
        auto* pUse = d.Child<QCheckBox>("m_pUseComponentsCB");
        QCOMPARE(pUse->checkState(), Qt::PartiallyChecked);
        QVERIFY(pTable->isEnabled());
        pUse->click();
        QVERIFY(pUse->checkState() != Qt::PartiallyChecked);
        QCOMPARE(BCKeyText(d.pWing, "BC.1.UseComponents"), BCKeyText(d.pAlone, "BC.2.UseComponents"));
        QCOMPARE(pTable->isEnabled(), pUse->isChecked());
        // Differing fractions: "-Multiple-", and a bad entry reverts to empty.
        QCOMPARE(pTable->item(2, 1)->text(), QString("-Multiple-"));
        pTable->item(2, 1)->setText("0");
        QCOMPARE(pTable->item(2, 1)->text(), QString());

        qSolver.SetMulvComponentFraction(nNO, 3);
        const int nBefore = d.Undos();
        d.m_qPrompt.m_bAnswerYes = false;
        d.Child<QPushButton>("m_pResetComponentsB")->click();
        QCOMPARE(d.Undos(), nBefore);
        d.m_qPrompt.m_bAnswerYes = true;
        d.Child<QPushButton>("m_pResetComponentsB")->click();
        QCOMPARE(d.Undos(), nBefore + 1);
        QCOMPARE(d.m_qPrompt.m_qMessages.last(),
                 QString("Q:Reset Fractions:Would you like to reset the components' fraction to be as free-stream?"));
        QCOMPARE(pTable->item(2, 1)->text(), QString("3"));
        QCOMPARE(BCKeyText(d.pTwin, sKey) + " " + BCKeyText(d.pAlone, QString("BCComp.2.%1.Data").arg(nNO)),
                 QString("3 3"));

        // A dominant component that is not active: row 0 is the inert row.
        qSolver.SetMulvDominantComponent(qNames.size() - 1);
        d.m_pDock->Refresh();
        QCOMPARE(pTable->item(0, 1)->text(), QString("Inert"));
    }

    // Transparency is display state: alpha 0.25 reads 75 and 0.125 reads 88
    // without writing back; a drag applies on release only. The title names
    // the zone or links to the list of zones.
    void transparencyAndTitle()
    {
        CBCDockWorld d;
        ISelectable* pFace = CBCDockWorld::Face(d.pWing, 1);
        IDrawable* pDrawable = pFace->GetDrawables(false).value(0);
        QVERIFY(pDrawable);
        auto* pSlider = d.Child<QSlider>("m_pTransparencySlider");
        auto* pSpin = d.Child<QSpinBox>("m_pTransparencySpinBox");
        d.Pick({pFace});
        for (const auto& q : {qMakePair(0.25, 75), qMakePair(0.125, 88)}) {
            pDrawable->SetAlpha(q.first);
            d.m_pDock->Refresh();
            QCOMPARE(pSlider->value(), q.second);
            QCOMPARE(pSpin->value(), q.second);
            QCOMPARE(pDrawable->GetAlpha(), q.first);
        }
        QCOMPARE(d.m_pDock->GetTitleText(), QString("Boundary: [Zone Wing]"));
        QCOMPARE(d.m_pDock->windowTitle(), QString());

        pSlider->setSliderDown(true);
        pSlider->setValue(40);
        QCOMPARE(pSpin->value(), 40);
        QCOMPARE(pDrawable->GetAlpha(), 0.125);
        pSlider->setSliderDown(false);
        QCOMPARE(pDrawable->GetAlpha(), 0.6);
        pSpin->setValue(10);
        QCOMPARE(pDrawable->GetAlpha(), 0.9);
        // The twin's face and the other view are not touched.
        QCOMPARE(CBCDockWorld::Face(d.pTwin, 1)->GetDrawables(false).first()->GetAlpha(), 1.0);
        QCOMPARE(CBCDockWorld::Face(d.pWing, 1, CKovraZoneWorld::SecondView)->GetDrawables(false).first()->GetAlpha(), 1.0);
        QCOMPARE(d.Undos(), 0);

        // The colormap button takes the face alone (the other selection goes)
        // and runs the dialog through the prompt layer.
        QStringList qSeen;
        d.m_qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            qSeen << qDialog.metaObject()->className();
            return int(QDialog::Rejected);
        };
        CSelectableManager::Instance()->SelectSingle(s_nBCDockView, d.w.m_nSimulation, CBCDockWorld::Face(d.pAlone, 1));
        d.Child<QPushButton>("m_pColormapB")->click();
        QCOMPARE(qSeen, QStringList({"CColormapDialog"}));
        QVERIFY(!CBCDockWorld::Face(d.pAlone, 1)->IsSelected());

        d.pAlone->SetText(0, "<b>Alone</b>");
        d.Pick({pFace, CBCDockWorld::Face(d.pAlone, 1), CBCDockWorld::Face(d.pAlone, 2)});
        QCOMPARE(d.m_pDock->GetTitleText(), QString("Boundary: <a href='show'>Multiple Selection</a>"));
        d.m_pDock->findChild<QLabel*>("m_pTitleT")->linkActivated("show");
        QCOMPARE(d.m_qPrompt.m_qMessages.last(),
                 QString("I:Selected Items:Selected Boundary Conditions:\nWing\n<b>Alone</b>\n<b>Alone</b>"));
        d.Pick({CBCDockWorld::Face(d.pAlone, 1)});
        QCOMPARE(d.m_pDock->GetTitleText(), QString("Boundary: [Zone &lt;b&gt;Alone&lt;/b&gt;]"));
    }

    // The choice: only sets of condition faces, kept per simulation, shown
    // again on return, forgetting deleted faces; a simulation of another
    // kind closes the dock and forgets every choice.
    void choiceMemory()
    {
        CBCDockWorld d;
        QSignalSpy qClose(d.m_pDock, &CDockWidget::SignalCloseExcept);
        d.Pick({CBCDockWorld::Face(d.pWing, 1), d.pWing->GetMainSelectable(s_nBCDockView)});
        QCOMPARE(qClose.count(), 0);
        QVERIFY(d.m_pDock->GetChosen().isEmpty());

        // The single-selectable form takes the view's selection.
        CSelectableManager::Instance()->SelectSingle(s_nBCDockView, d.w.m_nSimulation, CBCDockWorld::Face(d.pAlone, 2));
        d.m_pDock->SlotSelectableDoubleClicked(CBCDockWorld::Face(d.pAlone, 2));
        QCOMPARE(qClose.count(), 1);
        QVERIFY(d.m_pDock->isVisible());
        QCOMPARE(d.m_pDock->GetTitleText(), QString("Boundary: [Zone Alone]"));
        // The same face again refills only the component table.
        d.pAlone->SetDouble("BC.2.Parameter.Vx", 3, 999999);
        d.Pick({CBCDockWorld::Face(d.pAlone, 2)});
        QCOMPARE(d.Child<QLineEdit>("m_pUE")->text(), QString());

        d.Pick({CBCDockWorld::Face(d.pAlone, 2), CBCDockWorld::Face(d.pWing, 1)});
        CKovraZoneWorld qOther(false);
        CZone* pFin = qOther.AddZone(IVector3D(3, 3, 3));
        pFin->SetText(0, "Fin");
        pFin->AddBC(5, 0, true);
        d.Pick({pFin->GetBCSelectables(CKovraZoneWorld::FirstView, 1).value(0)});
        QCOMPARE(d.m_pDock->GetTitleText(), QString("Boundary: [Zone Fin]"));
        d.m_pDock->SetItem(s_nBCDockView, d.w.m_nSimulation);
        QCOMPARE(d.m_pDock->GetChosen().size(), 2);
        QCOMPARE(d.Child<QLineEdit>("m_pUE")->text(), QString("-Multiple-"));
        d.m_pDock->SetItem(s_nBCDockView, qOther.m_nSimulation);
        QCOMPARE(d.m_pDock->GetTitleText(), QString("Boundary: [Zone Fin]"));

        // Deleting one of two chosen faces shows the other alone; the last
        // one empties the form and drops the simulation.
        d.m_pDock->SetItem(s_nBCDockView, d.w.m_nSimulation);
        d.pWing->DeleteBC(1);
        QCOMPARE(d.m_pDock->GetChosen(), CBCDataDock::BCList({{int(d.pAlone->GetId()), 2}}));
        QCOMPARE(d.Child<QLineEdit>("m_pUE")->text(), QString("3"));
        d.pAlone->DeleteBC(2);
        QVERIFY(d.m_pDock->GetChosen().isEmpty());
        QVERIFY(d.m_pDock->GetKeptChoice(d.w.m_nSimulation).isEmpty());
        QVERIFY(!d.Enabled("m_pTypeCB") && d.Child<QLineEdit>("m_pUE")->text().isEmpty());
        QVERIFY(d.m_pDock->IsRefreshing());
        QCOMPARE(d.m_pDock->GetKeptSimulationCount(), 1);

        // Another kind of simulation closes the dock and forgets everything;
        // double-clicks wait for a Kovra simulation again.
        auto* pTest = new CTestSimulation(2);
        const qint64 nTest = CSimulationManager::Instance()->AddSimulation(pTest, s_nBCDockView);
        d.m_pDock->SetItem(s_nBCDockView, nTest);
        QVERIFY(!d.m_pDock->isVisible());
        QCOMPARE(d.m_pDock->GetKeptSimulationCount(), 0);
        d.Pick({CBCDockWorld::Face(d.pAlone, 1)});
        QVERIFY(d.m_pDock->GetChosen().isEmpty());
        d.m_pDock->SetItem(s_nBCDockView, qOther.m_nSimulation);
        QVERIFY(d.m_pDock->GetChosen().isEmpty());
        CSimulationManager::Instance()->DiscardSimulation(nTest);
    }

    // Zones that vanish while chosen: nothing written to them, no crash;
    // a single condition that is gone empties the form; without a
    // simulation nothing writes.
    void vanishedZonesAndSimulation()
    {
        CBCDockWorld d;
        d.Pick({CBCDockWorld::Face(d.pAlone, 2), CBCDockWorld::Face(d.pWing, 1)});
        const qint64 nAlone = d.pAlone->GetId();
        d.Simulation()->RemoveItem(nAlone, -1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        d.m_pDock->Refresh();
        d.m_pDock->SetParameter("Vx", "7");
        QCOMPARE(BCKeyText(d.pWing, "BC.1.Parameter.Vx") + BCKeyText(d.pTwin, "BC.1.Parameter.Vx"), QString("77"));

        // The condition's key group removed behind the dock's back: the
        // linked twin still takes edits, the zone gets no half-made
        // condition back, and a refresh empties the form.
        d.Pick({CBCDockWorld::Face(d.pWing, 1)});
        d.pWing->RemovePack("BC.1");
        d.m_pDock->SetParameter("Vx", "9");
        d.m_pDock->SetRangeValue(true, true, 2);
        QCOMPARE(BCKeyText(d.pTwin, "BC.1.Parameter.Vx"), QString("9"));
        QCOMPARE(BCKeyText(d.pWing, "BC.1.Parameter.Vx") + BCKeyText(d.pWing, "BC.1.IStart"), QString("absentabsent"));
        QVERIFY(d.pWing->GetBCIds().isEmpty());
        d.m_pDock->Refresh();
        QVERIFY(!d.Enabled("m_pTypeCB"));
        QCOMPARE(d.Child<QLabel>("m_pDimensionE")->text(), QString());

        CSimulationManager::Instance()->DiscardSimulation(d.w.m_nSimulation);
        d.w.m_nSimulation = CSimulationManager::Instance()->AddSimulation(new CKovraTestSimulation, s_nBCDockView);
        d.m_pDock->SetParameter("Vx", "8");
        d.m_pDock->on_m_pUseComponentsCB_clicked(true);
        d.m_pDock->on_m_pResetComponentsB_clicked();
        d.m_pDock->on_m_pLogiZoneB_clicked();
        d.m_pDock->Refresh();
        QVERIFY(d.m_qPrompt.m_qMessages.isEmpty());
    }

    // The logical-interpolation zone: a zone chosen in the list is stored as
    // its id in the condition and its twin; "No Display" stores -1 and
    // reads "None"; a deleted zone reads "None" while the id stays.
    void logiZone()
    {
        CBCDockWorld d;
        d.Pick({CBCDockWorld::Face(d.pWing, 1)});
        auto fnChoose = [&](qint64 nRow) {
            d.m_qPrompt.m_qDialogRunners << [nRow](QDialog& qDialog) {
                auto& qList = static_cast<CListDialog&>(qDialog);
                qList.m_qSelectedRowList = {nRow};
                return int(QDialog::Accepted);
            };
            d.Child<QPushButton>("m_pLogiZoneB")->click();
        };
        fnChoose(3);
        QCOMPARE(d.m_qPrompt.m_qMessages.last(), QString("R:CListDialog:Choose preffered logi zone"));
        auto* pButton = d.Child<QPushButton>("m_pLogiZoneB");
        QCOMPARE(pButton->text(), QString("Alone"));
        QCOMPARE(d.m_pDock->GetLogiZoneId(), d.pAlone->GetId());
        QCOMPARE(BCKeyText(d.pTwin, "BC.1.Parameter.LogiInterpZone"), QString::number(d.pAlone->GetId()));
        const int nSteps = d.Undos();
        fnChoose(3);
        QCOMPARE(d.Undos(), nSteps);

        emit CSelectableManager::Instance()->SignalSelectableDeleted(d.pAlone->GetMainSelectable(s_nBCDockView));
        QCOMPARE(pButton->text(), QString("None"));
        QCOMPARE(d.m_pDock->GetLogiZoneId(), qint64(-1));

        fnChoose(0);
        QCOMPARE(pButton->text(), QString("None"));
        QCOMPARE(BCKeyText(d.pWing, "BC.1.Parameter.LogiInterpZone"), QString("-1"));
        fnChoose(42);
        QCOMPARE(pButton->text(), QString("None"));
        d.m_pDock->Refresh();
        QCOMPARE(pButton->text(), QString("None"));
    }

    // The advanced switch is stored without an undo step and shows the
    // chimera rows for walls by the solver's automatic flags; an analysis
    // simulation disables the editors and hides the priority row.
    void advancedRowsAndAnalysis()
    {
        CBCDockWorld d;
        d.m_pDock->show();
        CSolver& qSolver = d.Simulation()->GetSolver();
        qSolver.WriteBool("Chimera.AutoLogi", true);
        d.Pick({CBCDockWorld::Face(d.pWing, 1)});
        QVERIFY(!d.Shown("m_pLogiZoneB"));
        d.Child<QPushButton>("m_pAdvanceBCCB")->click();
        QVERIFY(IsAdvanceButtonOn(*d.Simulation(), 4));
        QCOMPARE(d.Undos(), 0);
        QVERIFY(d.Shown("m_pLogiZoneB") && d.Shown("m_pSurfacePriorityCB") && !d.Shown("m_pSurfaceAngleTolE"));
        d.Combo("m_pTypeCB")->setCurrentIndex(1);
        QVERIFY(!d.Shown("m_pLogiZoneB"));

        d.Simulation()->SetMode(2);
        d.m_pDock->Refresh();
        for (const char* szName : {"m_pTypeCB", "m_pFaceCB", "m_pIsForceCB", "m_pWallFunctionCB", "m_pSubTypeCB"})
            QVERIFY2(!d.Enabled(szName), szName);
        QVERIFY(!d.Shown("m_pPriorityE"));
        QVERIFY(d.Enabled("m_pFlowConditionPage") && d.Enabled("m_pDimensionE"));
    }
};

QTEST_MAIN(TestBCDataDock)
#include "tst_bcdatadock.moc"
