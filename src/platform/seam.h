#pragma once

// Every message box, question, file dialog, modal form and sound cue of the
// program goes through here, so that a test can answer them without a real
// modal loop and read back what the user would have seen and heard.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace seam {

enum class Icon { None, Information, Warning, Critical, Question };

struct MessageRequest {
    QWidget* owner = nullptr;
    Icon icon = Icon::None;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

struct FileRequest {
    QWidget* owner = nullptr;
    bool save = false;
    QString caption;
    QString dir;
    QString filter;
    // A save dialog asks before an existing file is chosen, unless the
    // caller asks itself later (the Excel export does).
    bool confirm_overwrite = true;
};

// What actually shows things. The real one uses QMessageBox, QFileDialog,
// QDialog::exec and QSoundEffect; tests install a scripted one.
class Backend {
public:
    virtual ~Backend() = default;
    virtual QMessageBox::StandardButton message(const MessageRequest& request) = 0;
    virtual int run_dialog(QDialog* dialog) = 0;
    virtual QString file_name(const FileRequest& request) = 0;
    virtual void play_sound(const QString& path, int times) = 0;
};

// Replaces the backend; returns the previous one. Passing nullptr restores the
// real backend.
std::unique_ptr<Backend> install_backend(std::unique_ptr<Backend> backend);
Backend& backend();

QMessageBox::StandardButton message(const MessageRequest& request);

// The standard titles of the program.
inline const QString title_warning = QStringLiteral("警告");
inline const QString title_error = QStringLiteral("錯誤");
inline const QString title_info = QStringLiteral("提示");

// A plain box with the application's title and an OK button.
void show_plain(QWidget* owner, const QString& text);
// Rejected input or missing data.
void warning(QWidget* owner, const QString& text);
// Failed database work.
void error(QWidget* owner, const QString& text);
// Information.
void information(QWidget* owner, const QString& text);
// A question with the title "提示"; returns the button chosen. Questions
// default to No (or Cancel) unless the caller says otherwise.
QMessageBox::StandardButton ask(QWidget* owner, const QString& text,
                                QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::StandardButton default_button = QMessageBox::No);

// Runs a modal form. The dialog is not deleted here: its caller reads its
// fields and then releases it.
int run_dialog(QDialog* dialog);

QString open_file_name(QWidget* owner, const QString& caption, const QString& dir, const QString& filter);
QString save_file_name(QWidget* owner, const QString& caption, const QString& dir, const QString& filter,
                       bool confirm_overwrite = true);

// Plays a sound file without waiting; `times` plays it that many times in a row.
void play_sound(const QString& path, int times = 1);

}  // namespace seam
