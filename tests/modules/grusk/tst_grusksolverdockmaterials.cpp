// The materials page of the Grusk solver dock and the ablation systems'
// edits, driven like a user: the material count against the block count,
// material ids, block assignment in its dialog, renaming, the decomposition
// components, the typed properties, the surface-recession switch, and what a
// switch to another simulation shows.
#include "modules/grusk/grusksolverdatadock.h"

#include "support/gruskdockworld.h"
#include "support/scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <QtTest>

// Tests act on the dock's child widgets, looked up by name, then compare three things: the
// settings read through Solver(), the texts shown, and the number of undo steps. Dialogs are
// answered by functions queued in the scripted prompt before the action that opens them. Values
// written straight through Solver() add no undo step, and the dock shows them after RefreshAll().
// m_qBlocks keeps the ids of the added blocks in creation order, so tests can name blocks by
// position.
class TestGruskSolverDockMaterials : public QObject, public CGruskDockFixture
{
    Q_OBJECT

    QVector<qint64> m_qBlocks;

    // Appends to m_qBlocks without clearing it, so a second call in one test would add further
    // blocks named from "b0" again. The blocks go into the simulation behind the dock's back,
    // hence the refresh at the end.
    void ShowWithBlocks(int nBlocks)
    {
        // The number in the name is the index in m_qBlocks: "b1" has the id m_qBlocks[1].
        for (int i = 0; i < nBlocks; ++i)
            m_qBlocks << CGruskDockWorld::AddBlock(*m_pSimulation, QString("b%1").arg(i))->GetId();
        m_pDock->RefreshAll();
    }

private slots:
    // Qt Test calls this once, before the first test; init() and cleanup() run around each test
    // function and around each row of a data-driven one.
    void initTestCase() { SetGruskTestKeywords(); }
    void init() { Start(); }
    void cleanup()
    {
        // The ids belong to the simulation of the test that just ran, so they are dropped with it.
        // Left in place, they would shift the positions that the next test or data row relies on.
        Stop();
        m_qBlocks.clear();
    }

    // The count follows the block count: limited, clamped, "abc" is 1; more
    // materials get the next ids and their positions as names, fewer lose
    // their whole packs; the current material is the first again.
    void materialCount_data()
    {
        QTest::addColumn<int>("nBlocks");
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sShown");
        QTest::addColumn<QVector<qint64>>("qIds");
        QTest::addRow("one block") << 1 << "3" << "1" << QVector<qint64>{0};
        // Three typed against two blocks is cut to 2, giving ids 0 and 1; with four blocks the
        // same 3 passes unchanged.
        QTest::addRow("two blocks") << 2 << "3" << "2" << QVector<qint64>{0, 1};
        QTest::addRow("four blocks") << 4 << "3" << "3" << QVector<qint64>{0, 1, 2};
        QTest::addRow("unreadable") << 4 << "abc" << "1" << QVector<qint64>{0};
        QTest::addRow("below one") << 4 << "-2" << "1" << QVector<qint64>{0};
    }
    void materialCount()
    {
        QFETCH(int, nBlocks);
        QFETCH(QString, sTyped);
        QFETCH(QString, sShown);
        QFETCH(QVector<qint64>, qIds);
        ShowWithBlocks(nBlocks);
        QCOMPARE(m_pDock->GetMaterialCountLimit(), qint64(nBlocks));
        // With a single block the count can only be 1, so the edit is disabled and the "one block"
        // row expects 1 whatever is typed.
        QCOMPARE(Child("m_pMaterialCountE")->isEnabled(), nBlocks > 1);
        TypeOver(Child<QLineEdit>("m_pMaterialCountE"), sTyped);
        QCOMPARE(Child<QLineEdit>("m_pMaterialCountE")->text(), sShown);
        QCOMPARE(Solver().GetPackKeyIds("Material"), qIds);
        // One commit of the edit is one undo step, however many materials it adds. Rows ending
        // with one material, such as "abc" and "-2", leave the settings as they were and add no
        // step.
        QCOMPARE(Undos(), qIds.size() > 1 ? 1 : 0);
        QStringList qNames{"Material 1"};
        // The expected name counts positions from 1, so the material at index 2 is "Material 3".
        for (int i = 1; i < qIds.size(); ++i)
            qNames << QString("Material %1").arg(i + 1);
        QCOMPARE(ComboTexts(Child<QComboBox>("m_pCurrentMaterialCB")), qNames);
        QCOMPARE(Column("m_pMaterialBlocksTable", 0), qNames);
    }

    void lowerCountRemovesWholeMaterials()
    {
        ShowWithBlocks(4);
        TypeOver(Child<QLineEdit>("m_pMaterialCountE"), "3");
        // Gives the last material a block list and a component of its own, so the test can tell
        // whether removal takes nested entries along with the material. Both go directly into the
        // settings and are not counted as undo steps.
        Solver().SetIntVector("Material.2.BlockList", {m_qBlocks[1]}, {});
        Solver().AddAblationComponent(2);
        m_pDock->RefreshAll();
        // Makes the material about to be removed the current one, so the dock has to fall back to
        // index 0 when the count drops.
        Child<QComboBox>("m_pCurrentMaterialCB")->setCurrentIndex(2);
        QCOMPARE(m_pDock->GetCurrentMaterialIndex(), qint64(2));
        TypeOver(Child<QLineEdit>("m_pMaterialCountE"), "1");
        QCOMPARE(Solver().GetPackKeyIds("Material"), QVector<qint64>{0});
        QVERIFY(!PackHasKey(Solver(), "Material.2.BlockList"));
        QVERIFY(Solver().GetPackKeyIds("Material.2.AblationComponent").isEmpty());
        QCOMPARE(m_pDock->GetCurrentMaterialIndex(), qint64(0));
        // One step for raising the count to 3 and one for lowering it to 1, although the second
        // removes two materials.
        QCOMPARE(Undos(), 2);
    }

    void newMaterialAfterTheLastId()
    {
        // Leaves a gap in the ids: 0 and 5 exist before the dock is refreshed. Raising the count
        // to 3 then adds one material, whose id is 6 and not the free 1, while its name follows
        // its position.
        Solver().SetString("Material.5.Name", "carbon", QString());
        ShowWithBlocks(4);
        TypeOver(Child<QLineEdit>("m_pMaterialCountE"), "3");
        QCOMPARE(Solver().GetPackKeyIds("Material"), QVector<qint64>({0, 5, 6}));
        QCOMPARE(Solver().GetString("Material.6.Name", QString()), QString("Material 3"));
    }

    // A block another material takes is offered disabled; the checked
    // enabled boxes become the list; unknown ids show as "Block <id>".
    void assigningBlocks()
    {
        ShowWithBlocks(3);
        TypeOver(Child<QLineEdit>("m_pMaterialCountE"), "2");
        // Id 42 belongs to none of the three blocks, so the table has to fall back to the id as
        // text. The first block is now taken by material 0, which matters for the dialog opened
        // next.
        Solver().SetIntVector("Material.0.BlockList", {m_qBlocks[0], 42}, {});
        m_pDock->RefreshAll();
        QCOMPARE(Column("m_pMaterialBlocksTable", 1), QStringList({"b0, Block 42", ""}));

        QStringList qSeen;
        // Runs while the dialog is open inside the double-click call below, so capturing the
        // locals by reference holds. Each entry records text, enabled state, tooltip and whether
        // the box carries the expected block id. qSeen.size() is read before the append, so it is
        // the index of the current box.
        m_pPrompt->m_qDialogRunners << [&](QDialog& qDialog) {
            for (QCheckBox* pBox : qDialog.findChildren<QCheckBox*>()) {
                qSeen << QString("%1:%2:%3:%4")
                             .arg(pBox->text())
                             .arg(pBox->isEnabled())
                             .arg(pBox->toolTip())
                             .arg(pBox->property("blockId").toLongLong() == m_qBlocks.value(qSeen.size()));
                // Checks the disabled box of "b0" too, which code can do though a user can't. The
                // stored list must still leave that block out, which proves that disabled boxes
                // are skipped.
                pBox->setChecked(true);
            }
            qDialog.accept();
            return int(QDialog::Accepted);
        };
        m_pDock->on_m_pMaterialBlocksTable_cellDoubleClicked(1, 1);
        QCOMPARE(m_pPrompt->m_qMessages.value(0), QString("R:GruskAssignBlocksDialog:Assign Blocks to Material 2"));
        QCOMPARE(qSeen, QStringList({"b0:0:Already assigned to another material:1", "b1:1::1", "b2:1::1"}));
        QCOMPARE(Solver().GetIntVector("Material.1.BlockList", {}), QVector<qint64>({m_qBlocks[1], m_qBlocks[2]}));
        QCOMPARE(Column("m_pMaterialBlocksTable", 1), QStringList({"b0, Block 42", "b1, b2"}));
        QCOMPARE(Undos(), 2);

        // Unchecking every box stores an empty list; cancelling changes nothing.
        m_pPrompt->m_qDialogRunners << [](QDialog& qDialog) {
            for (QCheckBox* pBox : qDialog.findChildren<QCheckBox*>())
                pBox->setChecked(false);
            return int(QDialog::Accepted);
        };
        m_pDock->on_m_pMaterialBlocksTable_cellDoubleClicked(1, 1);
        // An empty list is stored by dropping the key, so the check is for a missing key and not
        // for an empty value.
        QVERIFY(!PackHasKey(Solver(), "Material.1.BlockList"));
        QCOMPARE(Column("m_pMaterialBlocksTable", 1).value(1), QString());
        m_pPrompt->m_qDialogRunners << [](QDialog& qDialog) {
            for (QCheckBox* pBox : qDialog.findChildren<QCheckBox*>())
                pBox->setChecked(true);
            // The boxes are checked but the dialog is rejected, so the missing key afterwards
            // shows that the result code decides, not the state of the boxes.
            return int(QDialog::Rejected);
        };
        m_pDock->on_m_pMaterialBlocksTable_cellDoubleClicked(1, 1);
        QVERIFY(!PackHasKey(Solver(), "Material.1.BlockList"));
        // Column 0 and rows without a material open nothing.
        m_pDock->on_m_pMaterialBlocksTable_cellDoubleClicked(0, 0);
        m_pDock->on_m_pMaterialBlocksTable_cellDoubleClicked(5, 1);
        // Three dialogs were opened above, each leaving one message; a fourth would mean that
        // column 0 or the missing row 5 had opened one.
        QCOMPARE(m_pPrompt->m_qMessages.size(), 3);
    }

    void renamingInTheTable()
    {
        ShowWithBlocks(2);
        TypeOver(Child<QLineEdit>("m_pMaterialCountE"), "2");
        // Setting an item's text emits the table's change signal just as an edit in the cell does,
        // so the rename takes the normal path into the settings and the combo box.
        Table("m_pMaterialBlocksTable")->item(1, 0)->setText("carbon");
        QCOMPARE(Solver().GetString("Material.1.Name", QString()), QString("carbon"));
        QCOMPARE(ComboTexts(Child<QComboBox>("m_pCurrentMaterialCB")), QStringList({"Material 1", "carbon"}));
        QCOMPARE(Undos(), 2);
    }

    // Components: ids in order, the new row selected, cells stored as the
    // row's seven texts, Remove without a row asks nothing of the settings,
    // the delete key empties cells.
    void decompositionComponents()
    {
        ShowWithBlocks(1);
        QTableWidget* pTable = Table("m_pAblationFilesTable");
        m_pDock->on_m_pRemoveAblationFilesB_clicked();
        QCOMPARE(m_pPrompt->m_qMessages,
                 QStringList({"I:Remove Ablation File:No data row was chosen to be removed."}));
        // Kept to check at the end that the table shrinks back to its empty height after the last
        // row is removed.
        const int nEmptyHeight = pTable->maximumHeight();
        Child<QPushButton>("m_pAddAblationFilesB")->click();
        QCOMPARE(Solver().GetPackKeyIds("Material.0.AblationComponent"), QVector<qint64>{0});
        QCOMPARE(pTable->currentRow(), 0);
        Child<QPushButton>("m_pAddAblationFilesB")->click();
        QCOMPARE(Solver().GetPackKeyIds("Material.0.AblationComponent"), QVector<qint64>({0, 1}));
        QCOMPARE(pTable->currentRow(), 1);
        QCOMPARE(Undos(), 2);

        // One edited cell writes the whole row: "12" lands at index 2 of seven texts and the other
        // six are stored empty.
        pTable->item(1, 2)->setText("12");
        QCOMPARE(Solver().GetStringList("Material.0.AblationComponent.1.ParameterList", {}),
                 QStringList({"", "", "12", "", "", "", ""}));
        QCOMPARE(Undos(), 3);
        pTable->item(1, 0)->setText("3e4");
        pTable->clearSelection();
        pTable->item(1, 0)->setSelected(true);
        pTable->item(1, 2)->setSelected(true);
        // Two selected cells of one row are emptied, and the row itself stays, unlike with the
        // Remove button.
        m_pDock->SlotDeleteItem(pTable->selectedItems(), 6);
        QCOMPARE(Solver().GetStringList("Material.0.AblationComponent.1.ParameterList", {}),
                 QStringList({"", "", "", "", "", "", ""}));
        QCOMPARE(pTable->rowCount(), 2);

        pTable->setCurrentCell(0, 0);
        Child<QPushButton>("m_pRemoveAblationFilesB")->click();
        // Removing the first component does not renumber the other: row 0 now shows the component
        // with id 1. A row must therefore be mapped to its id and not be used as one.
        QCOMPARE(Solver().GetPackKeyIds("Material.0.AblationComponent"), QVector<qint64>{1});
        pTable->setCurrentCell(0, 0);
        Child<QPushButton>("m_pRemoveAblationFilesB")->click();
        QCOMPARE(pTable->rowCount(), 0);
        QCOMPARE(pTable->maximumHeight(), nEmptyHeight);
    }

    // Typed properties: reals per keystroke (the heat-transfer properties
    // too, over a whole number an older case stored), paths as typed.
    void typedProperties_data()
    {
        QTest::addColumn<QString>("sWidget");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sStored");
        QTest::addRow("kappa fraction") << "m_pKappaE" << "HeatTransfer.Kappa" << "1.5" << "1.5";
        QTest::addRow("kappa") << "m_pKappaE" << "HeatTransfer.Kappa" << "2" << "2";
        QTest::addRow("kappa cleared") << "m_pKappaE" << "HeatTransfer.Kappa" << "" << "absent";
        QTest::addRow("volumetric source") << "m_pVolSourceE" << "HeatTransfer.VolSource" << "40" << "40";
        QTest::addRow("porosity") << "m_pPorosityE" << "Material.0.Porosity" << "0.8" << "0.8";
        QTest::addRow("virgin permeability") << "m_pPermVE" << "Material.0.PermV" << "1e-11" << "1e-11";
        // A lone minus is no number yet, so the stored 1 stays. Clearing the field is different:
        // the key is removed, which these rows write as "absent".
        QTest::addRow("char permeability lone minus") << "m_pPermCE" << "Material.0.PermC" << "-" << "1";
        QTest::addRow("decomposition rtol cleared") << "m_pablation_decompositionRtolE"
                                                    << "Numerical.Ablation_decomposition.Rtol" << "" << "absent";
        QTest::addRow("energy max iter") << "m_pAblation_energy_eqIterE" << "Numerical.Ablation_energy_eq.MaxIter"
                                         << "500" << "500";
        QTest::addRow("gas ksp type") << "m_pAblation_gas_typeIKspTypeE" << "Numerical.Ablation_gas_typeI.KspTyp"
                                      << "gmres" << "gmres";
        QTest::addRow("grid pc type cleared") << "m_pAblation_grid_movementPcTypeE"
                                              << "Numerical.Ablation_grid_movement.PcType" << "" << "absent";
        QTest::addRow("char table path") << "m_pCharTableE" << "Material.0.CharTable" << "/t/char.tbl"
                                         << "/t/char.tbl";
    }
    void typedProperties()
    {
        QFETCH(QString, sWidget);
        QFETCH(QString, sKey);
        QFETCH(QString, sTyped);
        QFETCH(QString, sStored);
        // Every key holds 1 (text "1") before; the ablation edits are enabled.
        Solver().SetInt("Physical.SimulationType", 1, 0);
        // The key's ending or prefix picks the type to store, since the rows mix texts,
        // heat-transfer values and reals. Heat-transfer keys start as integers on purpose, so
        // typing "1.5" has to replace a whole number by a fraction.
        if (sKey.endsWith("Type") || sKey.endsWith("KspTyp") || sKey.endsWith("Table"))
            Solver().SetString(sKey, "1", QString());
        else if (sKey.startsWith("HeatTransfer"))
            Solver().SetInt(sKey, 1, 999999);
        else
            Solver().SetDouble(sKey, 1, 999999);
        m_pDock->RefreshAll();
        auto* pEdit = Child<QLineEdit>(sWidget);
        // Shows that the widget is bound to this key before anything is typed; otherwise an
        // "absent" or unchanged result could pass by accident.
        QCOMPARE(pEdit->text(), QString("1"));
        TypeOver(pEdit, sTyped);
        // Absence is tested first, because the getters would return their default for a missing
        // key. Numbers are formatted with six significant digits, so 1e-11 reads back as "1e-11"
        // and 40 as "40".
        const QString sNow = !PackHasKey(Solver(), sKey)      ? "absent"
                             : sKey.startsWith("HeatTransfer") ? QString::number(Solver().GetHeatTransfer(sKey), 'g', 6)
                             : sStored.startsWith('/') || sKey.contains("Typ")
                                 ? Solver().GetString(sKey, QString())
                                 : QString::number(Solver().GetDouble(sKey, 0), 'g', 6);
        QCOMPARE(sNow, sStored);
    }

    // What a numeric field shows is what the input file gets: each value
    // typed into the field is written as its text says.
    void fieldsWriteWhatTheyShow_data()
    {
        QTest::addColumn<QString>("sWidget");
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sLine");
        QTest::addRow("kappa 2.5") << "m_pKappaE" << "2.5" << "\t-kappa 2.5\n";
        QTest::addRow("kappa whole") << "m_pKappaE" << "3" << "\t-kappa 3\n";
        // The field keeps the typed "1.25e6" while the file has the number formatted as
        // "1.25e+06", so text and line are compared separately.
        QTest::addRow("rcp 1.25e6") << "m_pRcpE" << "1.25e6" << "\t-rcp 1.25e+06\n";
        QTest::addRow("heat source 0.5") << "m_pVolSourceE" << "0.5" << "\t-vol.source 0.5\n";
        QTest::addRow("heat source negative") << "m_pVolSourceE" << "-40.75" << "\t-vol.source -40.75\n";
    }
    void fieldsWriteWhatTheyShow()
    {
        QFETCH(QString, sWidget);
        QFETCH(QString, sTyped);
        QFETCH(QString, sLine);
        Solver().SetInt("Physical.SimulationType", 1, 0);
        Solver().SetInt("Numerical.TimeMarching", 1, 0); // unsteady: rcp is enabled
        m_pDock->RefreshAll();
        auto* pEdit = Child<QLineEdit>(sWidget);
        // A disabled edit takes no typing, so a missing precondition fails here and not as a
        // puzzling text mismatch later.
        QVERIFY(pEdit->isEnabled());
        TypeOver(pEdit, sTyped);
        QCOMPARE(pEdit->text(), sTyped);
        QString sText;
        {
            // The stream buffers its output; leaving this block destroys it and flushes the rest
            // into sText before the text is searched.
            QTextStream qStream(&sText);
            QVERIFY(m_pSimulation->WriteInputFile(qStream));
        }
        QVERIFY2(sText.contains(sLine), qPrintable(sText));
        // Shown again from the settings, the field holds the number written.
        m_pDock->RefreshAll();
        // Compares numbers, as the spelling may differ after a refresh. Trimming "\t-kappa 2.5\n"
        // and taking what follows the first space gives "2.5".
        QCOMPARE(pEdit->text().toDouble(), sLine.trimmed().section(' ', 1).toDouble());
    }

    // A chosen table file is put into the edit and stored; cancelling
    // changes nothing.
    void browsingForTables()
    {
        ShowWithBlocks(1);
        // Queues one answer: the first click gets this path, and the second finds the queue empty,
        // which counts as cancelling. The single undo step at the end belongs to the first click.
        m_pPrompt->m_qFiles << "/data/gas.tbl";
        Child<QPushButton>("m_pGasTableB")->click();
        QCOMPARE(Solver().GetString("Material.0.GasTable", QString()), QString("/data/gas.tbl"));
        Child<QPushButton>("m_pGasTableB")->click();
        QCOMPARE(Child<QLineEdit>("m_pGasTableE")->text(), QString("/data/gas.tbl"));
        QVERIFY(m_pPrompt->m_qMessages.value(1).startsWith("O:Select Gas Table Path:"));
        QCOMPARE(Undos(), 1);
    }

    // The grid-movement edits follow the box under ablation; checking it
    // stores true.
    void surfaceRecession()
    {
        Solver().SetInt("Physical.SimulationType", 1, 0);
        Solver().SetBool("Physical.SurfaceRecession", false, true);
        m_pDock->RefreshAll();
        auto* pBox = Child<QCheckBox>("m_pSurfaceRecessionB");
        QVERIFY(!pBox->isChecked());
        // The edit starts disabled although ablation is on, so its change after the click comes
        // from the box alone, with no refresh in between.
        QVERIFY(!Child("m_pAblation_grid_movementRtolE")->isEnabled());
        pBox->click();
        QVERIFY(Child("m_pAblation_grid_movementRtolE")->isEnabled());
        QVERIFY(Solver().GetPhysicalSurfaceRecession());
        QCOMPARE(Undos(), 1);
    }

    // A switch to another simulation shows that one's materials and its
    // ablation-system settings, not the first one's.
    void switchingSimulations()
    {
        Solver().SetDouble("Numerical.Ablation_energy_eq.Rtol", 0.01, 999999);
        Solver().SetString("Numerical.Ablation_gas_typeI.PcType", "ilu", QString());
        Solver().SetString("Material.0.Name", "carbon", QString());
        Solver().SetDouble("Material.0.Porosity", 0.5, 999999);
        m_pDock->RefreshAll();
        // Confirms that the first simulation's values are on display, so that the empty fields
        // after the switch mean something.
        QCOMPARE(Child<QLineEdit>("m_pAblation_energy_eqRtolE")->text(), QString("0.01"));
        QCOMPARE(Child<QLineEdit>("m_pAblation_gas_typeIPcTypeE")->text(), QString("ilu"));
        CGruskSimulation* pOther = m_qWorld.AddSimulation();
        m_pDock->SetSimulation(pOther->GetId());
        // The new simulation has none of these values, so leftover text would be the first one's
        // settings shown under the second.
        for (const char* sz : {"m_pAblation_energy_eqRtolE", "m_pAblation_gas_typeIPcTypeE", "m_pPorosityE"})
            QVERIFY2(Child<QLineEdit>(sz)->text().isEmpty(), sz);
        QCOMPARE(ComboTexts(Child<QComboBox>("m_pCurrentMaterialCB")), QStringList({"Material 1"}));
    }
};

// Supplies a main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestGruskSolverDockMaterials)
#include "tst_grusksolverdockmaterials.moc"
