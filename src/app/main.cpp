#include "uNumberText.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvak"));
    InitNumberFormat();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Norvak"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
