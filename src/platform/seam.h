#pragma once

// Every message box, question, file dialog, modal form and sound cue of the
// program goes through here, so that a test can answer them without a real
// modal loop and read back what the user would have seen and heard.

//
// The interface needs no widgets: an owner is any object (a window is one),
// and the buttons are the program's own. The widget library installs the
// backend that shows real boxes (widgetseam.h); until then a box is answered
// with its default button and logged.

#include <QFlags>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QDialog;
class QObject;

namespace seam {

enum class Icon { None, Information, Warning, Critical, Question };

// The buttons of a box; the values are those of the toolkit's standard
// buttons, so the widget backend passes them through unchanged.
enum Button : unsigned {
    NoButton = 0x00000000,
    Ok = 0x00000400,
    Save = 0x00000800,
    Yes = 0x00004000,
    No = 0x00010000,
    Abort = 0x00040000,
    Retry = 0x00080000,
    Ignore = 0x00100000,
    Close = 0x00200000,
    Cancel = 0x00400000,
};
Q_DECLARE_FLAGS(Buttons, Button)
Q_DECLARE_OPERATORS_FOR_FLAGS(Buttons)

struct MessageRequest {
    MessageRequest() = default;
    MessageRequest(QObject* owner_, Icon icon_, QString title_, QString text_, Buttons buttons_ = Ok,
                   Button default_button_ = NoButton, QString detail_ = {})
        : owner(owner_), icon(icon_), title(std::move(title_)), text(std::move(text_)), buttons(buttons_),
          default_button(default_button_), detail(std::move(detail_))
    {
    }

    QObject* owner = nullptr;
    Icon icon = Icon::None;
    QString title;
    QString text;
    Buttons buttons = Ok;
    Button default_button = NoButton;
    // What an administrator reads behind the box's "詳細資料" button (the
    // server's or a library's own words); empty for none.
    QString detail;
};

struct FileRequest {
    QObject* owner = nullptr;
    bool save = false;
    QString caption;
    QString dir;
    QString filter;
    // A save dialog asks before an existing file is chosen, unless the
    // caller asks itself later (the Excel export does).
    bool confirm_overwrite = true;
};

// What actually shows things. The widget one uses message boxes, file
// dialogs and QDialog::exec; tests install a scripted one.
class Backend {
public:
    virtual ~Backend() = default;
    virtual Button message(const MessageRequest& request) = 0;
    virtual int run_dialog(QDialog* dialog) = 0;
    virtual QString file_name(const FileRequest& request) = 0;
    virtual void play_sound(const QString& path, int times) = 0;
};

// Replaces the backend; returns the previous one. Passing nullptr restores the
// default backend.
std::unique_ptr<Backend> install_backend(std::unique_ptr<Backend> backend);
Backend& backend();
// What install_backend(nullptr) restores: the widget backend once the widget
// library has set itself as the default; a headless one before.
void set_default_backend(std::function<std::unique_ptr<Backend>()> make);
// The headless backend: boxes get their default button (or OK) and are
// logged, forms are rejected unseen, file dialogs are cancelled, sounds play.
std::unique_ptr<Backend> make_headless_backend();

Button message(const MessageRequest& request);

// The button that Esc (or closing the box) chooses, whatever the default:
// Cancel when the box has it, else No, else its only button (an OK box).
// NoButton when none of these applies.
Button escape_button(Buttons buttons);

// The standard titles of the program.
inline const QString title_warning = QStringLiteral("警告");
inline const QString title_error = QStringLiteral("錯誤");
inline const QString title_info = QStringLiteral("提示");

// A plain box with the application's title and an OK button.
void show_plain(QObject* owner, const QString& text);
// Rejected input or missing data.
void warning(QObject* owner, const QString& text);
// Failed database work.
void error(QObject* owner, const QString& text);
// The same two with a detail (MessageRequest::detail), which also goes to
// the program's log.
void warning(QObject* owner, const QString& text, const QString& detail);
void error(QObject* owner, const QString& text, const QString& detail);
// Information.
void information(QObject* owner, const QString& text);
// A question with the title "提示"; returns the button chosen. Questions
// default to No (or Cancel) unless the caller says otherwise.
Button ask(QObject* owner, const QString& text, Buttons buttons = Yes | No, Button default_button = No);

// Runs a modal form. The dialog is not deleted here: its caller reads its
// fields and then releases it.
int run_dialog(QDialog* dialog);

QString open_file_name(QObject* owner, const QString& caption, const QString& dir, const QString& filter);
QString save_file_name(QObject* owner, const QString& caption, const QString& dir, const QString& filter,
                       bool confirm_overwrite = true);

// Plays a sound file without waiting; `times` plays it that many times in a row.
void play_sound(const QString& path, int times = 1);

}  // namespace seam
