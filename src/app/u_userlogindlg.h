#pragma once

// The login dialog. While the connection thread connects it is a splash with
// a status label that follows the thread's progress.

#include "t_connect_server.h"

#include <QDialog>

class QLabel;

class Tu_userlogindialog : public QDialog {
    Q_OBJECT
public:
    explicit Tu_userlogindialog(QWidget* parent = nullptr);
    ~Tu_userlogindialog() override;

    QLabel* Label_status = nullptr;

    // The last connection thread started by the dialog.
    Tt_connect_server* connect_thread() const { return connect_thread_.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void customEvent(QEvent* event) override;
    void reject() override;

private:
    void on_login_progress(int code, qintptr detail);

    WorkerPtr<Tt_connect_server> connect_thread_;
    bool started_ = false;
};
