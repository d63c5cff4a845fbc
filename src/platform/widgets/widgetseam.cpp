/*
 * Answers seam requests with Qt's own message boxes, file dialogs and modal loops, and passes
 * sounds to a headless backend it owns. install_widget_seam() registers how to create this backend
 * and then puts one in place.
 */
#include "widgetseam.h"

#include "seam.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon to_qt(seam::Icon icon)
{
    switch (icon) {
    case seam::Icon::Information: return QMessageBox::Information;
    case seam::Icon::Warning: return QMessageBox::Warning;
    case seam::Icon::Critical: return QMessageBox::Critical;
    case seam::Icon::Question: return QMessageBox::Question;
    case seam::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

class WidgetBackend final : public seam::Backend {
public:
    seam::Button message(const seam::MessageRequest& r) override
    {
        // The button set and the default cross over by plain number here, and the pressed button
        // comes back the same way, so seam::Button values must equal those of
        // QMessageBox::StandardButton.
        const auto buttons = QMessageBox::StandardButtons(int(r.buttons.toInt()));
        const auto default_button = QMessageBox::StandardButton(r.default_button);
        // An owner that is null or not a widget gives a null parent, and the box opens without
        // one.
        QMessageBox box(to_qt(r.icon), r.title, r.text, buttons, qobject_cast<QWidget*>(r.owner));
        if (default_button != QMessageBox::NoButton)
            box.setDefaultButton(default_button);
        if (!r.detail.isEmpty())
            box.setDetailedText(r.detail);
        // Esc backs out of a question whatever its default: a question that
        // defaults to OK must not be confirmed by a key meant to cancel.
        if (const seam::Button escape = seam::escape_button(r.buttons); escape != seam::NoButton)
            box.setEscapeButton(QMessageBox::StandardButton(escape));
        return seam::Button(box.exec());
    }

    int run_dialog(QDialog* dialog) override { return dialog->exec(); }

    QString file_name(const seam::FileRequest& r) override
    {
        QWidget* owner = qobject_cast<QWidget*>(r.owner);
        if (!r.save)
            return QFileDialog::getOpenFileName(owner, r.caption, r.dir, r.filter);
        // Qt asks before overwriting unless told not to; a request with confirm_overwrite unset
        // gets no such question.
        const QFileDialog::Options options =
            r.confirm_overwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
        return QFileDialog::getSaveFileName(owner, r.caption, r.dir, r.filter, nullptr, options);
    }

    void play_sound(const QString& path, int times) override { sounds_->play_sound(path, times); }

private:
    // Sounds need no widgets: the headless backend plays them.
    std::unique_ptr<seam::Backend> sounds_ = seam::make_headless_backend();
};

}  // namespace

void install_widget_seam()
{
    // The default must be set first, because install_backend(nullptr) installs the default of that
    // moment.
    seam::set_default_backend([] { return std::make_unique<WidgetBackend>(); });
    seam::install_backend(nullptr);
}
