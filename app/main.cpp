#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication qApplication(argc, argv);
    QApplication::setOrganizationName("Tamrel");
    QApplication::setApplicationName("Orvik");
    QMainWindow qWindow;
    qWindow.setWindowTitle("Orvik");
    qWindow.resize(1280, 800);
    qWindow.show();
    return qApplication.exec();
}
