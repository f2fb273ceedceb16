#pragma once
// The Kovra page of the preferences dialog: the default solver executable,
// whether the input is written as separate geometry and solver files, and
// the table of remote and local path prefixes. The page keeps no copy of
// the preferences: it is filled from a pack and written back into one.

#include <QWidget>

class CDataPack;

namespace Ui {
class CKovraPreferencesWidget;
}

class CKovraPreferencesWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CKovraPreferencesWidget(QWidget* pParent = nullptr);
    ~CKovraPreferencesWidget() override;

    // A null pack means the global preferences. Only complete prefix pairs
    // become rows.
    void LoadPreferences(const CDataPack* pPreferences);
    // Rows are stored trimmed; rows with an empty cell or two equal
    // prefixes are dropped.
    void SavePreferences(CDataPack* pPreferences) const;

private slots:
    void on_m_pAddPrefixB_clicked();
    void on_m_pRemovePrefixB_clicked();
    void on_m_pKovraB_clicked();

private:
    Ui::CKovraPreferencesWidget* m_pUi = nullptr;
};
