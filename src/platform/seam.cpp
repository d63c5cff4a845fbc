/*
 * Forwards each box, dialog, file choice and sound to the single Backend held in current(). The
 * helpers for warnings, errors and questions only fill a MessageRequest and pass it to message().
 * The first use of current() builds the backend from default_factory(), and install_backend()
 * swaps it later. A default set after that first use takes effect only through
 * install_backend(nullptr).
 */
#include "seam.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

namespace seam {
namespace {

class HeadlessBackend final : public Backend {
public:
    Button message(const MessageRequest& r) override
    {
        // A request without a default button is answered with Ok, whatever buttons it offers.
        const Button answer = r.default_button != NoButton ? r.default_button : Ok;
        qWarning("%s: %s", qUtf8Printable(r.title), qUtf8Printable(r.text));
        return answer;
    }

    // 0 is QDialog::Rejected, so callers take the form as cancelled.
    int run_dialog(QDialog*) override { return 0; }

    QString file_name(const FileRequest&) override { return {}; }

    void play_sound(const QString& path, int times) override
    {
        // The application object owns the effects, so without it there is no parent to give them.
        if (!QFileInfo::exists(path) || !qApp)
            return;
        // One preloaded effect per file; playing never waits.
        QSoundEffect*& effect = effects_[path];
        // A new path yields a null entry, and since effect is a reference, the assignment below
        // stores the sound in the map.
        if (!effect) {
            effect = new QSoundEffect(qApp);
            effect->setSource(QUrl::fromLocalFile(path));
        }
        // Zero or a negative count plays once; QSoundEffect would take -2 as endless looping.
        effect->setLoopCount(qMax(1, times));
        effect->play();
    }

private:
    QHash<QString, QSoundEffect*> effects_;
};

std::function<std::unique_ptr<Backend>()>& default_factory()
{
    static std::function<std::unique_ptr<Backend>()> make = make_headless_backend;
    return make;
}

std::unique_ptr<Backend>& current()
{
    static std::unique_ptr<Backend> backend = default_factory()();
    return backend;
}

QString application_title()
{
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// The program's log is its standard error stream.
void log_detail(const QString& text, const QString& detail)
{
    // Only the first line of the text is logged, followed by the whole detail. Without a detail
    // nothing is written here.
    if (!detail.isEmpty())
        qWarning("%s [%s]", qUtf8Printable(text.section(QLatin1Char('\n'), 0, 0)), qUtf8Printable(detail));
}

}  // namespace

std::unique_ptr<Backend> make_headless_backend()
{
    return std::make_unique<HeadlessBackend>();
}

void set_default_backend(std::function<std::unique_ptr<Backend>()> make)
{
    // An empty function brings the headless factory back. The backend in use is not touched.
    default_factory() = make ? std::move(make) : make_headless_backend;
}

std::unique_ptr<Backend> install_backend(std::unique_ptr<Backend> backend)
{
    if (!backend)
        backend = default_factory()();
    // After the swap the parameter holds the former backend. The caller now owns it and can
    // install it again; dropping the result destroys it, along with the validity of references
    // obtained from backend().
    std::swap(current(), backend);
    return backend;
}

Backend& backend()
{
    return *current();
}

Button message(const MessageRequest& request)
{
    return backend().message(request);
}

Button escape_button(Buttons buttons)
{
    if (buttons.testFlag(Cancel))
        return Cancel;
    if (buttons.testFlag(No))
        return No;
    // A single button is a power of two, so clearing its lowest set bit leaves 0: Ok (0x400 &
    // 0x3FF) passes, while Ok with Save (0xC00 & 0xBFF) leaves 0x800 and gives NoButton.
    const unsigned bits = buttons.toInt();
    if (bits != 0 && (bits & (bits - 1)) == 0)
        return Button(bits);
    return NoButton;
}

void show_plain(QObject* owner, const QString& text)
{
    message({owner, Icon::None, application_title(), text, Ok, Ok});
}

void warning(QObject* owner, const QString& text)
{
    message({owner, Icon::Warning, title_warning, text, Ok, Ok});
}

void error(QObject* owner, const QString& text)
{
    message({owner, Icon::Critical, title_error, text, Ok, Ok});
}

void warning(QObject* owner, const QString& text, const QString& detail)
{
    // Logged first, since message() may not return until the user has answered.
    log_detail(text, detail);
    message({owner, Icon::Warning, title_warning, text, Ok, Ok, detail});
}

void error(QObject* owner, const QString& text, const QString& detail)
{
    log_detail(text, detail);
    message({owner, Icon::Critical, title_error, text, Ok, Ok, detail});
}

void information(QObject* owner, const QString& text)
{
    message({owner, Icon::Information, title_info, text, Ok, Ok});
}

Button ask(QObject* owner, const QString& text, Buttons buttons, Button default_button)
{
    return message({owner, Icon::Question, title_info, text, buttons, default_button});
}

int run_dialog(QDialog* dialog)
{
    return backend().run_dialog(dialog);
}

QString open_file_name(QObject* owner, const QString& caption, const QString& dir, const QString& filter)
{
    return backend().file_name({owner, false, caption, dir, filter});
}

QString save_file_name(QObject* owner, const QString& caption, const QString& dir, const QString& filter,
                       bool confirm_overwrite)
{
    return backend().file_name({owner, true, caption, dir, filter, confirm_overwrite});
}

void play_sound(const QString& path, int times)
{
    backend().play_sound(path, times);
}

}  // namespace seam
