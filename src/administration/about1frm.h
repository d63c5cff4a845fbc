#pragma once

// The operating notes "操作事宜": the installation's own text file
// (app_dir + "\file\oper.txt") in a read-only memo, and "關閉" (Esc as well).
//
// Controls (objectNames): Memo1 (read-only, vertical scroll bar), BitBtn_close.

#include "dialogfrm.h"

class QPlainTextEdit;

class Tabout1Form : public TdialogForm {
    Q_OBJECT
public:
    explicit Tabout1Form(QWidget* parent = nullptr);
    ~Tabout1Form() override;

    static inline const QString notes_file = QStringLiteral("\\file\\oper.txt");

    // The text of the notes file: UTF-8 (a byte-order mark dropped), or Big5
    // when it is not valid UTF-8, with Windows line ends made plain; empty
    // without the file.
    static QString read_notes(const QString& path);

protected:
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn_close = nullptr;

    // TdialogForm::FormShow(); the notes file into the memo.
    void FormShow() override;
};
