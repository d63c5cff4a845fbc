#pragma once

// Answers the program's message boxes, modal forms, file dialogs and sounds
// from a script, and records what was shown. Installed for the lifetime of
// the object.

#include "seam.h"

#include <QDialog>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct ShownMessage {
    seam::Icon icon = seam::Icon::None;
    QString title;
    QString text;
    seam::Buttons buttons;
    seam::Button default_button = seam::NoButton;
    seam::Button answer = seam::NoButton;
    QString detail;
};

struct PlayedSound {
    QString path;
    int times = 1;
};

class ScriptedSeam {
public:
    // A modal form is shown (not modally) and handed to the handler, whose
    // return value is the form's result; the handler may wait for the form
    // with QTRY_* macros.
    using DialogHandler = std::function<int(QDialog*)>;
    using MessageHook = std::function<void(const ShownMessage&)>;

    ScriptedSeam();
    ~ScriptedSeam();
    ScriptedSeam(const ScriptedSeam&) = delete;
    ScriptedSeam& operator=(const ScriptedSeam&) = delete;

    // The answer to the next message box; without one a box gets its default
    // button (or OK).
    void answer(seam::Button button);
    // The handler of the next modal form; without one a form is rejected
    // unseen.
    void on_dialog(DialogHandler handler);
    // The file name the next file dialog returns; without one it is cancelled.
    void choose_file(const QString& path);
    // Called for every message box as it is shown.
    void on_message(MessageHook hook);

    const QList<ShownMessage>& messages() const;
    QStringList texts() const;
    // objectNames of the modal forms run, in order.
    const QStringList& dialogs() const;
    const QList<PlayedSound>& sounds() const;
    void clear();

    struct State;

private:
    std::shared_ptr<State> state_;
    std::unique_ptr<seam::Backend> previous_;
};
