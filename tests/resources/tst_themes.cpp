// The Dark, Combinear and Medize style sheets draw disabled widgets and menu
// entries as disabled: their text stands out less from its background than
// the same enabled one's. The Kovra Multiple Phase Gas page's coefficient
// labels carry no colour of their own, so a theme's text colour reaches them.
#include "modules/kovra/solverdock/solverdatadock.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Q_INIT_RESOURCE declares an external function and so cannot be used inside a namespace, which is
// why this helper stands at file scope, ahead of the anonymous namespace.
static void InitThemeResources()
{
    Q_INIT_RESOURCE(mainwindow);
}

namespace {

QString StyleSheet(const QString& sPath)
{
    QFile qFile(sPath);
    // A sheet that cannot be opened comes back as an empty string, the same as an empty file; the
    // caller checks for that before it styles anything.
    return qFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(qFile.readAll()) : QString();
}

// The largest difference in grey level between a pixel of the rectangle
// and the rectangle's most common pixel (its background): how far its text
// stands out.
int Contrast(const QImage& qImage, const QRect& r)
{
    QHash<QRgb, int> qCounts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++qCounts[qImage.pixel(x, y)];
    QRgb nBackground = 0;
    int nMost = -1;
    // The background is found by counting, so it need not be known per theme. It holds while the
    // text covers fewer pixels of one colour than the background does. On a tie the entry met
    // first wins, and QHash gives no fixed order.
    for (auto it = qCounts.cbegin(); it != qCounts.cend(); ++it)
        if (it.value() > nMost) {
            nMost = it.value();
            nBackground = it.key();
        }
    // With a background of grey 40, glyphs of grey 200 and smoothed edges of grey 120, the result
    // is 160. The absolute difference makes light on dark and dark on light count alike. A
    // rectangle of one colour, or an empty one, gives 0.
    int nContrast = 0;
    for (auto it = qCounts.cbegin(); it != qCounts.cend(); ++it)
        nContrast = qMax(nContrast, qAbs(qGray(it.key()) - qGray(nBackground)));
    return nContrast;
}

} // namespace

class TestThemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitThemeResources(); }

    void disabledReadsAsDisabled_data()
    {
        QTest::addColumn<QString>("sPath");
        QTest::newRow("Dark") << ":/qss/dark.qss";
        QTest::newRow("Combinear") << ":/qss/combinear.qss";
        QTest::newRow("Medize") << ":/qss/medize.qss";
    }
    void disabledReadsAsDisabled()
    {
        QFETCH(QString, sPath);
        const QString sSheet = StyleSheet(sPath);
        // Without this check an unreadable sheet would leave the widgets in the default style, and
        // the test would measure that instead of the theme.
        QVERIFY(!sSheet.isEmpty());
        QWidget qWindow;
        qWindow.setStyleSheet(sSheet);
        auto* pLayout = new QVBoxLayout(&qWindow);
        QList<QPair<QWidget*, QWidget*>> qPairs;
        // Both widgets of a pair carry the same text, so a difference in contrast comes from the
        // enabled state. Adding them to the layout makes them children of qWindow, which styles
        // them and deletes them.
        const auto fnPair = [&](QWidget* pOn, QWidget* pOff) {
            pOff->setEnabled(false);
            pLayout->addWidget(pOn);
            pLayout->addWidget(pOff);
            qPairs << qMakePair(pOn, pOff);
        };
        fnPair(new QLineEdit("Mach 0.85"), new QLineEdit("Mach 0.85"));
        fnPair(new QPushButton("Apply"), new QPushButton("Apply"));
        fnPair(new QLabel("Span"), new QLabel("Span"));
        qWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&qWindow));
        for (const auto& q : qPairs) {
            const QImage qOn = q.first->grab().toImage();
            const QImage qOff = q.second->grab().toImage();
            // Three pixels are cut from every side to keep the frame out of the measurement, since
            // a border could differ more from the background than the text does.
            const int nOn = Contrast(qOn, qOn.rect().adjusted(3, 3, -3, -3));
            const int nOff = Contrast(qOff, qOff.rect().adjusted(3, 3, -3, -3));
            // In whole numbers this asks for less than 80 % of the enabled contrast: with 150
            // enabled, 119 disabled passes (1190 < 1200) and 120 fails. An enabled contrast of 0
            // fails too, so text that is not drawn cannot pass.
            QVERIFY2(nOff * 10 < nOn * 8, qPrintable(QString("%1: enabled %2, disabled %3")
                                                         .arg(q.first->metaObject()->className())
                                                         .arg(nOn)
                                                         .arg(nOff)));
        }

        QMenu qMenu;
        // The menu has no parent, so it does not inherit the window's sheet and needs its own.
        qMenu.setStyleSheet(sSheet);
        QAction* pOn = qMenu.addAction("Export Input File");
        QAction* pOff = qMenu.addAction("Export Input File");
        pOff->setEnabled(false);
        // popup() returns at once, whereas exec() would block here until the menu closes.
        qMenu.popup(QPoint(50, 50));
        QVERIFY(QTest::qWaitForWindowExposed(&qMenu));
        const QImage qImage = qMenu.grab().toImage();
        // Menu entries are actions and not widgets, so the menu is grabbed once and each entry is
        // cut out by its geometry.
        const int nOn = Contrast(qImage, qMenu.actionGeometry(pOn).adjusted(2, 2, -2, -2));
        const int nOff = Contrast(qImage, qMenu.actionGeometry(pOff).adjusted(2, 2, -2, -2));
        QVERIFY2(nOff * 10 < nOn * 8, qPrintable(QString("menu: enabled %1, disabled %2").arg(nOn).arg(nOff)));
        qMenu.close();
    }

    // The nine coefficient labels (gas, vapour, liquid) name no colour.
    void gasPageLabelsTakeTheThemeColour()
    {
        auto pDock = std::make_unique<CSolverDataDock>();
        int nLabels = 0;
        for (const char* szPhase : {"Gas", "Vapor", "Liquid"})
            for (const char* szName : {"GammaT", "BT", "CT"}) {
                // Labels are looked up by object name, such as "m_pGasGammaT", so renaming one in
                // the dock fails here.
                auto* pLabel = pDock->findChild<QLabel*>(QString("m_p%1%2").arg(szPhase, szName));
                QVERIFY2(pLabel, qPrintable(QString("m_p%1%2").arg(szPhase, szName)));
                // A colour written into a label's rich text would win over the style sheet, so the
                // markup itself is searched for the word.
                QVERIFY2(!pLabel->text().contains("color"), qPrintable(pLabel->text()));
                ++nLabels;
            }
        QCOMPARE(nLabels, 9);
    }
};

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
