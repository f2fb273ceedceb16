#pragma once
// The dialog in which the user edits the preferences, page by page: display,
// key and mouse bindings, memory, the remote computers, and one page per
// module that offers one. Every control writes into a private copy of the
// preferences; Apply (and OK) validates the module pages, makes the copy the
// global preferences, saves them and tells the main window. Cancel drops what
// changed since the last Apply. The line thickness also sets the OpenGL line
// width of a current context at once, and the clear-memory button frees
// memory at once.

#include "core/preferences.h"

#include <QDialog>
#include <QVector>

class QComboBox;
class QModelIndex;
class QPushButton;
class QTableWidgetItem;

namespace Ui {
class CPreferencesDialog;
}

// A byte count as the memory fields show it: gigabytes with two
// significant digits ("1.5 GB", "12 GB", "1.2e+02 GB").
QString FormatMemorySize(qint64 nBytes);

class CPreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CPreferencesDialog(QWidget* pParent = nullptr);
    ~CPreferencesDialog() override;

    // The working copy (what the controls show).
    const CPreferences& GetPreferences() const { return m_qPreferences; }
    void UpdateControls();
    void UpdateAcceleratorKeysTable();
    void UpdateRemoteComputerTable();

private slots:
    void on_m_pListWidget_clicked(const QModelIndex& qIndex);
    void on_m_pListWidget_currentRowChanged(int nRow);
    void on_m_pCancelB_clicked();
    void on_m_pOKB_clicked();
    void on_m_pApplyB_clicked();
    void on_m_pAcceleratorKeysE_activated(int nIndex);
    void on_m_pBGColorB1_clicked();
    void on_m_pBGColorB2_clicked();
    void on_m_pBGColorB3_clicked();
    void on_m_pHighlightColorB_clicked();
    void on_m_pSelectColorB_clicked();
    void on_m_pOutlineColorB_clicked();
    void on_m_pAxesColorB_clicked();
    void on_m_pPreviewColorB_clicked();
    void on_m_pUseOutlineColorCB_clicked(bool bChecked);
    void on_m_pShowAxesCB_clicked(bool bChecked);
    void on_m_pShowScaling_clicked(bool bChecked);
    void on_m_pZoomOnMouseCB_clicked(bool bChecked);
    void on_m_pFlipDirectionCB_clicked(bool bChecked);
    void on_m_pHighlightSelectInAnalyze_clicked(bool bChecked);
    void on_m_pHighlightSelectOutline_clicked(bool bChecked);
    void on_m_pPointSizeE_valueChanged(int nValue);
    void on_m_pZoomSensitivityE_valueChanged(int nValue);
    void on_m_pFontIncE_valueChanged(int nValue);
    void on_m_pMouseSensitivityE_valueChanged(int nValue);
    void on_m_pKeyboardSensitivityE_editingFinished();
    void on_m_pLineThicknessE_valueChanged(double dValue);
    void on_m_pResetColorsB_clicked();
    void on_m_pMemoryLimitE_valueChanged(int nValue);
    void on_m_pClearMemoryB_clicked();
    void on_m_pThemeCB_currentIndexChanged(int nIndex);
    void on_m_pDefaultColormapCB_currentIndexChanged(int nIndex);
    void on_m_pPhantomDetailLevelCB_currentIndexChanged(int nIndex);
    void on_m_pAddComputerB_clicked();
    void on_m_pRemoveComputerB_clicked();
    void on_m_pRemoteComputerTable_itemActivated(QTableWidgetItem* pItem);

private:
    void Initialise();
    void UpdateMemoryFields();
    // Asks for a colour starting at qCurrent; unless cancelled, stores it
    // under sKey with the default, in qCurrent, and on the button.
    void ChooseColor(QPushButton* pButton, const QString& sKey, QColor& qCurrent, const QColor& qDefault);
    void ChooseBackgroundColor(int nIndex);
    // The preset the bindings use: the stored one, or 0 outside the presets.
    int KeyPreset() const;
    // Shows the stored index of szKey in the box; a value outside the
    // box's list shows the default and stores it in the copy.
    void ShowStoredChoice(QComboBox* pBox, const char* szKey, int nDefault);

    Ui::CPreferencesDialog* m_pUi = nullptr;
    CPreferences m_qPreferences;
    QVector<qint64> m_qModuleIds;
    QVector<QWidget*> m_qModulePages;
};
