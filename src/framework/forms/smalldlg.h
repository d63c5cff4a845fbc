#pragma once

// A small dialog with 確定 and 關閉 under its client area and one query on
// the server connection.

#include "dialogfrm.h"

class RecordSet;
class ServerLink;

class Tsmalldialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Tsmalldialog(QWidget* parent = nullptr);
    ~Tsmalldialog() override;

    // The dialog's query. A record set holds rows, not a connection, so the
    // connection it is bound to is kept beside it: FormShow() points
    // ADOQuery_link at the server link of TDataModule1 (nullptr while there
    // is no data module), and heirs open ADOQuery on
    // ADOQuery_link->database().
    RecordSet* ADOQuery = nullptr;
    ServerLink* ADOQuery_link = nullptr;

protected:
    // No handler in the base: heirs bind it.
    QPushButton* BitBtn_ok = nullptr;
    // Closes the dialog.
    QPushButton* BitBtn_close = nullptr;

    // TdialogForm::FormShow(), then binds ADOQuery to the server link.
    void FormShow() override;
    void BitBtn_closeClick();
};
