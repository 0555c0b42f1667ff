#include "uMain.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvak"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/norvak.png")));
    TMainForm window(app.arguments().mid(1));
    window.show();
    return app.exec();
}
