/*
 * Builds a progress window and stops the user's ways of dismissing it in the key and close
 * handlers, while closes made by code go on to the base class.
 */
#include "process_dlg.h"

#include "formparts.h"
#include "namedcontrol.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

QPointer<Tprocess_dialog> process_dialog;

Tprocess_dialog::Tprocess_dialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("process_dialog"));
    setWindowTitle(QStringLiteral("進度條"));
    // CustomizeWindowHint turns off the default title-bar hints, so the title is the only one
    // left.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(Panel1);
    Label1 = make_step_label(Panel1, QStringLiteral("准備制作"));
    ProgressBar1 = make_control<QProgressBar>(Panel1, "ProgressBar1");
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
}

Tprocess_dialog::~Tprocess_dialog() = default;

void Tprocess_dialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc ends here and never reaches the base class; other keys pass through.
        event->accept();
        return;
    }
    TdialogForm::keyPressEvent(event);
}

void Tprocess_dialog::closeEvent(QCloseEvent* event)
{
    // Only the creator's own close (not the window system's) ends it.
    if (event->spontaneous()) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    TdialogForm::closeEvent(event);
}
