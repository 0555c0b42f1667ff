#include "uMain.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvak"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/norvak.png")));
    TMainForm window(app.arguments().mid(1));
    // Room for a panel beside the ribbon on today's screens; the design size is the minimum.
    window.resize(1200, 760);
    window.show();
    return app.exec();
}
