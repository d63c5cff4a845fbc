#pragma once

// The progress window of the Excel export engine (co_common_excel.h shows
// how a caller uses it). Half a second after it is shown it starts the
// export worker; it follows the worker's steps, asks and reports through
// the seam, and closes itself when the export has ended: accepted when the
// workbook was saved, rejected when it failed or was abandoned.
//
// The user cannot close it (no close box, Esc does nothing, a close from the
// window system is refused). A close that the program makes while the
// worker runs stops the worker and waits for it; destroying the dialog
// releases a worker that is still running.
//
// Heirs that run a worker of their own replace start_export() and take
// their own message number; the steps are the same.

#include "co_common_excel.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class Tco_common_excelout_processdialog : public QDialog {
    Q_OBJECT
public:
    explicit Tco_common_excelout_processdialog(QWidget* parent = nullptr);
    ~Tco_common_excelout_processdialog() override;

    // The texts of the window.
    static inline const QString caption = QStringLiteral("EXCEL格式導出");
    // The delay between the show and the start of the export.
    static constexpr int start_delay_ms = 500;
    // How long a close waits for a running worker.
    static constexpr int join_timeout_ms = 10000;

    // One-shot start of the export, enabled by the show.
    QTimer* Timer1 = nullptr;

    // Its progress_window is this dialog.
    std::unique_ptr<TCo_common_excel> export_block;

protected:
    QProgressBar* ProgressBar1 = nullptr;
    // Red and underlined; "准備導出" until the worker starts.
    QLabel* Label1 = nullptr;
    // Hidden.
    QPushButton* Button1 = nullptr;

    explicit Tco_common_excelout_processdialog(int message_number, QWidget* parent = nullptr);

    void FormShow();
    void Timer1Timer();
    // Starts the worker (the block's by default).
    virtual void start_export();
    // Wakes the worker waiting for the user / tells it to stop.
    virtual void resume_export();
    virtual void stop_export();
    // Stops the worker and waits for it (up to join_timeout_ms); true when
    // no worker runs any more.
    virtual bool join_worker();
    // Reacts to one step of the worker.
    virtual void progress_message(int step, qintptr count);

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public:
    // Ends the dialog; a worker still running is stopped and joined first.
    void done(int result) override;

    // Closes the dialog (done()), or, while a box is open, once it is closed.
    void finish(int result);

private:
    void init();
    bool ask_yes(const QString& text);
    void tell(bool warning, const QString& text);

    const int message_number_;
    bool started_ = false;
    bool ended_ = false;
    bool saved_ = false;
    bool in_box_ = false;
    int close_pending_ = -1;
};
