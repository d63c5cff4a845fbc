#pragma once

// The about box "關于系統": the product's name, the program's four-part
// version, its copyright line, developer, e-mail address and telephone.
//
// Controls (objectNames): the captions Label1 "軟件名稱：", Label2 "版本：",
// Label3 "版權：", Label4 "開發公司：", Label5 "Email：", Label6 "電話：";
// beside them Label_name, Label_version, Label_copyright, Label_company,
// Label_email, Label_tel; BitBtn_close "關閉" (Esc as well).

#include "dialogfrm.h"

class QLabel;

class Taboutdialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Taboutdialog(QWidget* parent = nullptr);
    ~Taboutdialog() override;

    // The product's own details. The e-mail address and telephone are the
    // network's (its company row), whom a station calls for help; before a
    // login they are empty.
    static inline const QString product_name = QStringLiteral("Kestrova 快遞網絡系統");
    static inline const QString copyright = QStringLiteral("Copyright © Kestrova 開發組");
    static inline const QString developer = QStringLiteral("Kestrova 開發組");

    // The version text shown for a program file: its version followed by
    // "版" (only "版" for a file without version information).
    static QString version_caption(const QString& program_file);

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label_name = nullptr;
    QLabel* Label_version = nullptr;
    QLabel* Label_copyright = nullptr;
    QLabel* Label_company = nullptr;
    QLabel* Label_email = nullptr;
    QLabel* Label_tel = nullptr;
    QPushButton* BitBtn_close = nullptr;

    // TdialogForm::FormShow(); the version of the running program.
    void FormShow() override;
};
