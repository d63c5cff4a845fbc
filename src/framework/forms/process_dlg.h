#pragma once

// The progress window that a form shows while its worker runs. The window
// does nothing by itself: the creator sets ProgressBar1 and Label1 as the
// worker reports its steps and closes the window at the end (close(),
// accept() or done()). The user cannot close it: it has neither a system
// menu nor a close box, Esc does nothing, and a close that comes from the
// window system (Alt+F4) is refused.

#include "dialogfrm.h"

#include <QPointer>

class QLabel;
class QProgressBar;

class Tprocess_dialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Tprocess_dialog(QWidget* parent = nullptr);
    ~Tprocess_dialog() override;

    QProgressBar* ProgressBar1 = nullptr;
    // Red and underlined; "准備制作" until the creator says more.
    QLabel* Label1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// The instance a creator shows; null once it is destroyed.
extern QPointer<Tprocess_dialog> process_dialog;
