/*
 * Swaps the installed seam backend for one that replies from queues filled beforehand and records
 * what it was asked. The ScriptedSeam object and its backend share one State, so replies queued
 * after construction still reach the backend. Queues are used up in order, and an empty one gives
 * a fixed fallback instead of waiting. The destructor reinstalls the backend kept at construction,
 * so nested instances must end in reverse order.
 */
#include "scriptedseam.h"

#include <QDialog>
#include <QQueue>

struct ScriptedSeam::State {
    QQueue<seam::Button> answers;
    QQueue<DialogHandler> dialog_handlers;
    QQueue<QString> files;
    MessageHook hook;
    QList<ShownMessage> messages;
    QStringList dialogs;
    QList<PlayedSound> sounds;
};

namespace {

class ScriptedBackend final : public seam::Backend {
public:
    explicit ScriptedBackend(std::shared_ptr<ScriptedSeam::State> state) : state_(std::move(state)) {}

    seam::Button message(const seam::MessageRequest& r) override
    {
        ShownMessage shown;
        shown.icon = r.icon;
        shown.title = r.title;
        shown.text = r.text;
        shown.buttons = r.buttons;
        shown.default_button = r.default_button;
        shown.detail = r.detail;
        // A queued answer wins and is not compared with r.buttons. With the queue empty, the
        // default button is used, or Ok if the request names none.
        shown.answer = !state_->answers.isEmpty()
            ? state_->answers.dequeue()
            : (r.default_button != seam::NoButton ? r.default_button : seam::Ok);
        state_->messages.append(shown);
        // The record is stored and the answer fixed before the hook runs, so an answer queued
        // inside the hook serves the next message.
        if (state_->hook)
            state_->hook(shown);
        return shown.answer;
    }

    int run_dialog(QDialog* dialog) override
    {
        state_->dialogs.append(dialog->objectName());
        if (state_->dialog_handlers.isEmpty())
            return QDialog::Rejected;
        // Taken off the queue before it runs, so a dialog opened from inside the handler gets the
        // next one.
        const ScriptedSeam::DialogHandler handler = state_->dialog_handlers.dequeue();
        dialog->show();
        const int result = handler(dialog);
        dialog->hide();
        return result;
    }

    QString file_name(const seam::FileRequest&) override
    {
        return state_->files.isEmpty() ? QString() : state_->files.dequeue();
    }

    void play_sound(const QString& path, int times) override { state_->sounds.append({path, times}); }

private:
    std::shared_ptr<ScriptedSeam::State> state_;
};

}  // namespace

ScriptedSeam::ScriptedSeam() : state_(std::make_shared<State>())
{
    previous_ = seam::install_backend(std::make_unique<ScriptedBackend>(state_));
}

ScriptedSeam::~ScriptedSeam()
{
    seam::install_backend(std::move(previous_));
}

void ScriptedSeam::answer(seam::Button button)
{
    state_->answers.enqueue(button);
}

void ScriptedSeam::on_dialog(DialogHandler handler)
{
    state_->dialog_handlers.enqueue(std::move(handler));
}

void ScriptedSeam::choose_file(const QString& path)
{
    state_->files.enqueue(path);
}

void ScriptedSeam::on_message(MessageHook hook)
{
    // There is one hook at a time: a new one replaces the old, and an empty one turns it off.
    state_->hook = std::move(hook);
}

const QList<ShownMessage>& ScriptedSeam::messages() const
{
    // The reference is to the live list, which grows with later messages and is emptied by
    // clear().
    return state_->messages;
}

QStringList ScriptedSeam::texts() const
{
    QStringList list;
    for (const ShownMessage& m : state_->messages)
        list << m.text;
    return list;
}

const QStringList& ScriptedSeam::dialogs() const
{
    return state_->dialogs;
}

const QList<PlayedSound>& ScriptedSeam::sounds() const
{
    return state_->sounds;
}

// Forgets only what was recorded; queued answers, handlers, files and the hook stay in force.
void ScriptedSeam::clear()
{
    state_->messages.clear();
    state_->dialogs.clear();
    state_->sounds.clear();
}
