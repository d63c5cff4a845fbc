#pragma once

// The customs server settings "報關服務器設置": the customs broker's server,
// database, user and password in cocustom.ini (section COCUSTOM). The
// password field shows "******" for a stored password; only a typed one is
// written, scrambled, and the file stays readable by its owner alone.
//
// Controls: Edit_servername, Edit_database, Edit_userid, Edit_passwd,
// BitBtn_ok "確定", BitBtn_cancel "取消" (also Esc).

#include "dialogfrm.h"

class QLineEdit;
class QPushButton;

class Tc_cocustom_serverdialog : public TdialogForm {
    Q_OBJECT
public:
    // `ini_path` empty: <app>/cocustom.ini.
    explicit Tc_cocustom_serverdialog(QWidget* parent = nullptr, const QString& ini_path = {});
    ~Tc_cocustom_serverdialog() override;

    static inline const QString password_mask = QStringLiteral("******");

    // 確定: the first empty one of server, database and user takes the focus
    // and nothing is written; otherwise the settings are written and the
    // dialog closes.
    void BitBtn_okClick();

protected:
    void FormShow() override;

    QLineEdit* Edit_servername = nullptr;
    QLineEdit* Edit_database = nullptr;
    QLineEdit* Edit_userid = nullptr;
    QLineEdit* Edit_passwd = nullptr;
    QPushButton* BitBtn_ok = nullptr;
    QPushButton* BitBtn_cancel = nullptr;

private:
    const QString ini_path_;
};
