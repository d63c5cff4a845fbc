#include "process_dlg.h"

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
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(Panel1);
    Label1 = new QLabel(QStringLiteral("准備制作"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setUnderline(true);
    Label1->setFont(f);
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(palette);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
}

Tprocess_dialog::~Tprocess_dialog() = default;

void Tprocess_dialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TdialogForm::keyPressEvent(event);
}

void Tprocess_dialog::closeEvent(QCloseEvent* event)
{
    // Only the creator's own close (not the window system's) ends it.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    TdialogForm::closeEvent(event);
}
