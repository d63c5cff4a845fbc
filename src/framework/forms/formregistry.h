#pragma once

// The module windows the menu and other windows open, registered by form
// name (the objectName a form bears, e.g. "s_okdialog") and mode. The
// framework and the main window sit below the modules, so each module
// registers its constructors when the program starts; a form that nobody
// registered does not exist in this build, and whatever would open it is
// disabled.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Arguments some constructors take besides the mode (the account-title form
// takes the user id, the station code and 1).
struct FormArgs {
    int mode = 0;
    QStringList texts;
    QList<int> numbers;
    // What the form works on, when it is opened from another window (the
    // list a detail moves through, say); not owned.
    QPointer<QObject> object;
};

// Creates the form, without an owner; the caller shows it (as an MDI child,
// modally or as a window of its own).
using FormFactory = std::function<QWidget*(const FormArgs& args)>;

namespace form_registry {

// Replaces an earlier registration of the same name and mode. mode -1
// registers one constructor for every mode.
void add(const QString& form_name, int mode, FormFactory factory);
void remove(const QString& form_name, int mode);
// Names compared without regard to case.
bool has(const QString& form_name, int mode = 0);
// nullptr when the form is not registered.
QWidget* create(const QString& form_name, const FormArgs& args = {});
void clear();

}  // namespace form_registry
