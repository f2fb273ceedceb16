// Every picture the program's sources name as ":/Icons/..." is compiled into
// the resources and loads, so a reference to a missing picture fails here
// instead of leaving a blank button.
#include <QDir>
#include "support/testenv.h"
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPixmap>
#include <QRegularExpression>
#include <QtTest>

// The pictures live in the core library's resource files, which a static
// library only registers when asked.
static void InitIconResources()
{
    Q_INIT_RESOURCE(mainwindow);
    Q_INIT_RESOURCE(sliders);
}

namespace {

// Resource path -> "file:line" of its first reference. Sources are the .cpp,
// .h and .ui files of the checkout outside tests/ and build trees; a "%1" in
// a name is filled in with 1 to 4, as the camera buttons do.
QMap<QString, QString> ScanReferences()
{
    static const QRegularExpression qReference("(?:^|[\"'>]):/Icons/([A-Za-z0-9_.+%-]+)");
    const QDir qRoot(TestEnv::SourcePath(QString()));
    QMap<QString, QString> qFound;
    QStringList qDirs{qRoot.absolutePath()};
    while (!qDirs.isEmpty()) {
        const QDir qDir(qDirs.takeFirst());
        for (const QFileInfo& qEntry : qDir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString sName = qEntry.fileName();
            if (qEntry.isDir()) {
                if (!sName.startsWith('.') && !sName.startsWith("build") &&
                    qEntry.absoluteFilePath() != qRoot.filePath("tests"))
                    qDirs << qEntry.absoluteFilePath();
                continue;
            }
            if (!sName.endsWith(".cpp") && !sName.endsWith(".h") && !sName.endsWith(".ui"))
                continue;
            QFile qFile(qEntry.absoluteFilePath());
            if (!qFile.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            const QStringList qLines = QString::fromUtf8(qFile.readAll()).split('\n');
            for (int nLine = 0; nLine < qLines.size(); ++nLine) {
                auto qIt = qReference.globalMatch(qLines[nLine]);
                while (qIt.hasNext()) {
                    const QString sPicture = qIt.next().captured(1);
                    const QString sWhere = QString("%1:%2").arg(qRoot.relativeFilePath(qEntry.absoluteFilePath())).arg(nLine + 1);
                    QStringList qNames{sPicture};
                    if (sPicture.contains("%1")) {
                        qNames.clear();
                        for (int k = 1; k <= 4; ++k)
                            qNames << QString(sPicture).replace("%1", QString::number(k));
                    }
                    for (const QString& sOne : qNames)
                        if (!qFound.contains(":/Icons/" + sOne))
                            qFound.insert(":/Icons/" + sOne, sWhere);
                }
            }
        }
    }
    return qFound;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitIconResources(); }

    // The scan itself reaches the places pictures are named from: action
    // tables, a .ui form, module sources and the numbered camera buttons.
    void ScanFindsReferencesOfEveryKind()
    {
        const QMap<QString, QString> qFound = ScanReferences();
        for (const char* szPath : {":/Icons/save.png", ":/Icons/refresh.png", ":/Icons/surface_new.png",
                                   ":/Icons/camera1.ico", ":/Icons/camera4.ico", ":/Icons/x+.ico",
                                   ":/Icons/display-wire.ico"})
            QVERIFY2(qFound.contains(szPath), szPath);
        QVERIFY(!qFound.contains(":/Icons/camera%1.ico"));
    }

    void EveryReferencedPictureLoads_data()
    {
        QTest::addColumn<QString>("sPath");
        QTest::addColumn<QString>("sWhere");
        const QMap<QString, QString> qFound = ScanReferences();
        for (auto qIt = qFound.cbegin(); qIt != qFound.cend(); ++qIt)
            QTest::newRow(qPrintable(qIt.key())) << qIt.key() << qIt.value();
    }

    void EveryReferencedPictureLoads()
    {
        QFETCH(QString, sPath);
        QFETCH(QString, sWhere);
        QVERIFY2(QFile::exists(sPath), qPrintable(sPath + " named at " + sWhere + " is not in the resources"));
        const QPixmap qPicture(sPath);
        QVERIFY2(!qPicture.isNull(), qPrintable(sPath + " named at " + sWhere + " does not load"));
        QVERIFY(qPicture.width() >= 16 && qPicture.height() >= 16);
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
