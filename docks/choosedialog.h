#pragma once
// Two small dialogs that ask for one of several options shown as radio
// buttons under a headline and give back the index of the option picked.
// The caller reads the index only after an Accepted run.

#include <QDialog>
#include <QStringList>
#include <QVector>

class QRadioButton;

namespace Ui {
class CChooseDialog;
class CMultiChoiceDialog;
}

// Options given by their texts; the first is picked until the user clicks
// another one.
class CChooseDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CChooseDialog(QWidget* pParent = nullptr);
    ~CChooseDialog() override;

    void SetTitle(const QString& sText);
    void SetOptions(const QStringList& qTexts);
    // -1 when there are no options.
    qint64 GetChosenIndex() const { return m_nChosenIndex; }

public slots:
    void SlotOptionClicked(bool bChecked);

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    Ui::CChooseDialog* m_pUi = nullptr;
    qint64 m_nChosenIndex = -1;
    QVector<QRadioButton*> m_qOptionButtons;
};

// A counted set of choices named "Choice 1" ... until renamed. Once the user
// clicks a choice the others are disabled, so the first decision sticks.
class CMultiChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CMultiChoiceDialog(QWidget* pParent = nullptr);
    ~CMultiChoiceDialog() override;

    void SetTitle(const QString& sText);
    void SetChoiceCount(qint64 nCount);
    // Renames the choices only when the list has one text per choice.
    void SetChoiceTexts(const QStringList& qTexts);
    // The checked choice after OK; -1 after Cancel or without choices.
    qint64 GetChoice() const { return m_nChoice; }
    // Enables the choice with that index alone; -1 disables them all.
    void EnableOnlyChoice(qint64 nIndex);

public slots:
    void SlotChoiceClicked();

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    Ui::CMultiChoiceDialog* m_pUi = nullptr;
    qint64 m_nChoice = -1;
    QVector<QRadioButton*> m_qChoiceButtons;
};
