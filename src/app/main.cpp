#include "seamlog.h"
#include "startup.h"
#include "widgetseam.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv)
{
    // Without TZ, the C library looks at /etc/localtime again for every local
    // time the program makes (each date of a large list).
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    // The locale of a Linux workstation says little about the Chinese glyphs
    // the program needs.
    QFont font(QStringLiteral("Noto Sans CJK TC"));
    font.setPointSize(10);
    QApplication::setFont(font);
    if (!install_qt_translations())
        qWarning("Qt's Traditional Chinese translations (qt6-translations-l10n) are missing: standard buttons "
                 "read in English");
    install_widget_seam();
    install_seam_log_from_environment();

    Startup startup;
    return startup.run();
}
