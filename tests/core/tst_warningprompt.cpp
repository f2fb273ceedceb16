// The window prompt's warning that asks whether to go on: a warning box
// with Yes and Cancel, Cancel the default and the Escape answer, the detail
// as its informative text; only Yes answers true.
#include "core/userprompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

class TestWarningPrompt : public QObject
{
    Q_OBJECT

    // Asks the question with the default prompt; fnAnswer acts on the box
    // once it is shown and records what it showed.
    bool Ask(const std::function<void(QMessageBox*)>& fnAnswer, QString& sSeen)
    {
        SetUserPrompt(nullptr);
        QTimer::singleShot(0, this, [fnAnswer, &sSeen] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox) {
                sSeen = "no box";
                return;
            }
            QStringList qButtons;
            for (QAbstractButton* p : pBox->buttons())
                qButtons << p->text().remove('&');
            qButtons.sort();
            sSeen = QString("%1|%2|%3|%4|%5|default %6|escape %7")
                        .arg(pBox->windowTitle(), pBox->text(), pBox->informativeText(), qButtons.join(','))
                        .arg(pBox->icon() == QMessageBox::Warning ? "warning" : "other")
                        .arg(pBox->defaultButton() ? pBox->defaultButton()->text().remove('&') : QString("none"))
                        .arg(pBox->escapeButton() ? pBox->escapeButton()->text().remove('&') : QString("none"));
            fnAnswer(pBox);
        });
        return UserPrompt()->WarningYesCancel("Invalid (I,J,K)", "(0, 2, 2) is outside the selected zone.",
                                              "Use the nearest in-range cell (1, 2, 2) instead?");
    }

private slots:
    void yesAndCancelWithCancelTheDefault_data()
    {
        QTest::addColumn<int>("nKey");
        QTest::addColumn<bool>("bYes");
        QTest::newRow("Return") << int(Qt::Key_Return) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("Yes") << -1 << true;
    }
    void yesAndCancelWithCancelTheDefault()
    {
        QFETCH(int, nKey);
        QFETCH(bool, bYes);
        QString sSeen;
        const bool bAnswer = Ask(
            [nKey](QMessageBox* pBox) {
                if (nKey == -1)
                    pBox->button(QMessageBox::Yes)->click();
                else
                    QTest::keyClick(pBox, Qt::Key(nKey));
            },
            sSeen);
        QCOMPARE(sSeen, QString("Invalid (I,J,K)|(0, 2, 2) is outside the selected zone.|Use the nearest in-range "
                                "cell (1, 2, 2) instead?|Cancel,Yes|warning|default Cancel|escape Cancel"));
        QCOMPARE(bAnswer, bYes);
    }
};

int main(int argc, char** argv)
{
    QApplication qApplication(argc, argv);
    TestWarningPrompt qTest;
    return QTest::qExec(&qTest, argc, argv);
}
#include "tst_warningprompt.moc"
