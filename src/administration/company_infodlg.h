#pragma once

// The company data "公司基本資料修改" of the user's network (menu item
// 公司基本資料設置): names, addresses, telephone, invoice data and the
// communication addresses of the company row. The pattern of the three
// parameter dialogs is company_rowdlg.h.
//
// Controls (objectNames), in GroupBox1 "公司基本資料", each DbEdit with its
// label Label_<column>:
//   DBEdit_cname "公司名稱：" (required), DBEdit_ename "英文名稱：",
//   DBEdit_caddr "中文地址：", DBEdit_eaddr "英文地址：", DBEdit_tel "電話：",
//   DBEdit_fax "傳真：", DBEdit_network "網絡代號：" (read-only),
//   DBEdit_guina "發票抬頭：", DBEdit_guiaddr "發票地址：",
//   DBEdit_guino "統一編號：", DBEdit_url " 稅籍編號：", DBEdit_email "Email：",
//   DBEdit_web "網址：" and DBEdit_ip "通訊IP：" (both the column ip),
//   DBEdit_ipbak "通訊備份IP:"
// Label_note "以上為公司基本資料，請仔細填寫。"
//
// Enter in the company name stays there while the name is blank.

#include "company_rowdlg.h"

class DbEdit;
class QGroupBox;
class QLabel;

class Tcompany_infodialog : public CompanyRowDialog {
    Q_OBJECT
public:
    explicit Tcompany_infodialog(QWidget* parent = nullptr);
    ~Tcompany_infodialog() override;

protected:
    bool check_before_save() override;
    bool enter_pressed(QWidget* field) override;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label_note = nullptr;
    DbEdit* DBEdit_cname = nullptr;
    DbEdit* DBEdit_ename = nullptr;
    DbEdit* DBEdit_caddr = nullptr;
    DbEdit* DBEdit_eaddr = nullptr;
    DbEdit* DBEdit_tel = nullptr;
    DbEdit* DBEdit_fax = nullptr;
    DbEdit* DBEdit_network = nullptr;
    DbEdit* DBEdit_guina = nullptr;
    DbEdit* DBEdit_guiaddr = nullptr;
    DbEdit* DBEdit_guino = nullptr;
    DbEdit* DBEdit_url = nullptr;
    DbEdit* DBEdit_email = nullptr;
    DbEdit* DBEdit_web = nullptr;
    DbEdit* DBEdit_ip = nullptr;
    DbEdit* DBEdit_ipbak = nullptr;
};
