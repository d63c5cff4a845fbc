#include "seam.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

namespace seam {
namespace {

QMessageBox::Icon to_qt(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

class RealBackend final : public Backend {
public:
    QMessageBox::StandardButton message(const MessageRequest& r) override
    {
        QMessageBox box(to_qt(r.icon), r.title, r.text, r.buttons, r.owner);
        if (r.default_button != QMessageBox::NoButton)
            box.setDefaultButton(r.default_button);
        // Esc picks the default of a question, as the user expects of a "No".
        if (r.default_button != QMessageBox::NoButton && r.buttons.testFlag(r.default_button))
            box.setEscapeButton(r.default_button);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }

    int run_dialog(QDialog* dialog) override { return dialog->exec(); }

    QString file_name(const FileRequest& r) override
    {
        if (!r.save)
            return QFileDialog::getOpenFileName(r.owner, r.caption, r.dir, r.filter);
        const QFileDialog::Options options =
            r.confirm_overwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
        return QFileDialog::getSaveFileName(r.owner, r.caption, r.dir, r.filter, nullptr, options);
    }

    void play_sound(const QString& path, int times) override
    {
        if (!QFileInfo::exists(path))
            return;
        // One preloaded effect per file; playing never waits.
        QSoundEffect*& effect = effects_[path];
        if (!effect) {
            effect = new QSoundEffect(qApp);
            effect->setSource(QUrl::fromLocalFile(path));
        }
        effect->setLoopCount(qMax(1, times));
        effect->play();
    }

private:
    QHash<QString, QSoundEffect*> effects_;
};

std::unique_ptr<Backend>& current()
{
    static std::unique_ptr<Backend> backend = std::make_unique<RealBackend>();
    return backend;
}

QString application_title()
{
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

}  // namespace

std::unique_ptr<Backend> install_backend(std::unique_ptr<Backend> backend)
{
    if (!backend)
        backend = std::make_unique<RealBackend>();
    std::swap(current(), backend);
    return backend;
}

Backend& backend()
{
    return *current();
}

QMessageBox::StandardButton message(const MessageRequest& request)
{
    return backend().message(request);
}

void show_plain(QWidget* owner, const QString& text)
{
    message({owner, Icon::None, application_title(), text, QMessageBox::Ok, QMessageBox::Ok});
}

void warning(QWidget* owner, const QString& text)
{
    message({owner, Icon::Warning, title_warning, text, QMessageBox::Ok, QMessageBox::Ok});
}

void error(QWidget* owner, const QString& text)
{
    message({owner, Icon::Critical, title_error, text, QMessageBox::Ok, QMessageBox::Ok});
}

void information(QWidget* owner, const QString& text)
{
    message({owner, Icon::Information, title_info, text, QMessageBox::Ok, QMessageBox::Ok});
}

QMessageBox::StandardButton ask(QWidget* owner, const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton default_button)
{
    return message({owner, Icon::Question, title_info, text, buttons, default_button});
}

int run_dialog(QDialog* dialog)
{
    return backend().run_dialog(dialog);
}

QString open_file_name(QWidget* owner, const QString& caption, const QString& dir, const QString& filter)
{
    return backend().file_name({owner, false, caption, dir, filter});
}

QString save_file_name(QWidget* owner, const QString& caption, const QString& dir, const QString& filter,
                       bool confirm_overwrite)
{
    return backend().file_name({owner, true, caption, dir, filter, confirm_overwrite});
}

void play_sound(const QString& path, int times)
{
    backend().play_sound(path, times);
}

}  // namespace seam
