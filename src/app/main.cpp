#include "seamlog.h"
#include "startup.h"
#include "widgetseam.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    // The locale of a Linux workstation says little about the Chinese glyphs
    // the program needs.
    QFont font(QStringLiteral("Noto Sans CJK TC"));
    font.setPointSize(10);
    QApplication::setFont(font);
    install_widget_seam();
    install_seam_log_from_environment();

    Startup startup;
    return startup.run();
}
