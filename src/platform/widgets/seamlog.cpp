/*
 * Wraps a seam backend in one that appends each request to a file as a line of JSON and answers
 * message boxes from a scripted list. Modal forms still run through the wrapped backend, while
 * file requests and sounds end at the log. It has to be installed after install_widget_seam(),
 * which puts the default backend in place and would displace the logger.
 */
#include "seamlog.h"

#include "seam.h"

#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

struct ButtonName {
    seam::Button button;
    const char* name;
};
constexpr ButtonName button_names[] = {
    {seam::Ok, "Ok"},         {seam::Cancel, "Cancel"}, {seam::Yes, "Yes"},
    {seam::No, "No"},         {seam::Abort, "Abort"},   {seam::Retry, "Retry"},
    {seam::Ignore, "Ignore"}, {seam::Close, "Close"},
};

QString name_of(seam::Button button)
{
    for (const ButtonName& b : button_names) {
        if (b.button == button)
            return QString::fromLatin1(b.name);
    }
    return QString::number(int(button));
}

seam::Button button_of(const QString& name, seam::Button fallback)
{
    for (const ButtonName& b : button_names) {
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0)
            return b.button;
    }
    return fallback;
}

class LogBackend final : public seam::Backend {
public:
    LogBackend(QString path, QStringList answers, std::unique_ptr<seam::Backend> real)
        : path_(std::move(path)), answers_(std::move(answers)), real_(std::move(real))
    {
    }

    seam::Button message(const seam::MessageRequest& r) override
    {
        // Used when the list has run out or the next name is unknown: the box's default, or Ok if
        // it has none.
        seam::Button answer = r.default_button != seam::NoButton ? r.default_button
                                                                                        : seam::Ok;
        // Each box uses up one entry, even an empty or unknown one. With "Yes,,Cancel" the first
        // box gets Yes, the second its default and the third Cancel.
        if (!answers_.isEmpty())
            answer = button_of(answers_.takeFirst().trimmed(), answer);
        write({{QStringLiteral("kind"), QStringLiteral("message")},
               {QStringLiteral("title"), r.title},
               {QStringLiteral("text"), r.text},
               {QStringLiteral("answer"), name_of(answer)}});
        return answer;
    }

    int run_dialog(QDialog* dialog) override
    {
        // Logged before the form runs, so its name is in the file while the form is still open.
        write({{QStringLiteral("kind"), QStringLiteral("dialog")}, {QStringLiteral("name"), dialog->objectName()}});
        return real_->run_dialog(dialog);
    }

    QString file_name(const seam::FileRequest& r) override
    {
        write({{QStringLiteral("kind"), QStringLiteral("file")}, {QStringLiteral("caption"), r.caption}});
        // An empty name reads as a cancelled choice: the preview's PDF action then returns without
        // exporting.
        return {};
    }

    void play_sound(const QString& path, int times) override
    {
        write({{QStringLiteral("kind"), QStringLiteral("sound")},
               {QStringLiteral("path"), path},
               {QStringLiteral("times"), times}});
    }

private:
    void write(const QJsonObject& entry)
    {
        // Opened and closed for each entry, so a line is handed over before the caller goes on. If
        // opening fails, the entry is dropped and the request continues.
        QFile file(path_);
        if (file.open(QIODevice::Append)) {
            file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
            file.write("\n");
        }
    }

    QString path_;
    QStringList answers_;
    std::unique_ptr<seam::Backend> real_;
};

}  // namespace

void install_seam_log_from_environment()
{
    const QString path = qEnvironmentVariable("KESTROVA_SEAM_LOG");
    if (path.isEmpty())
        return;
    const QString answers = qEnvironmentVariable("KESTROVA_SEAM_ANSWERS");
    auto real = seam::install_backend(nullptr);
    seam::install_backend(std::make_unique<LogBackend>(
        path, answers.isEmpty() ? QStringList() : answers.split(QLatin1Char(',')), std::move(real)));
}
