#pragma once

// The operating parameters "系統參數設置" of the user's network (menu item
// 系統參數設置 under 軟件設置): which scans are checked against which
// documents, the network centre, the latest-messages option and the document
// weight limit. The pattern of the three parameter dialogs is
// company_rowdlg.h.
//
// Controls (objectNames):
//   GroupBox1 "明細驗證設置": DBCheckBox_ismanisql "出貨是否檢驗明細",
//     DBCheckBox_ismaniarrive "到件是否檢驗出貨",
//     DBCheckBox_ismanisend "派件是否檢驗明細"
//   GroupBox2 "網絡中心設置": DBCheckBox_iscenter "是否為網絡中心",
//     Label_c3 "網絡中心站點代號" DBEdit_c3,
//     Label_n1 "網絡中心代收款限額" DBEdit_n1
//   GroupBox3 "其他設置": CheckBox_n2 "是否啟用最新留言" (not bound: ticked
//     when n2 is 1, saved as 1 or 0), Label_n3 "最新留言天數" DBEdit_n3
//     (whole days), DBCheckBox_isweigproduct "是否啟用重量來控制類型",
//     Label_doxweig "文件重量上限" DBEdit_doxweig,
//     Label_c2 "網上追蹤網址" DBEdit_c2

#include "company_rowdlg.h"

class DbCheckBox;
class DbEdit;
class DbNumberEdit;
class QCheckBox;
class QGroupBox;
class QLabel;

class Tsystem_infodialog : public CompanyRowDialog {
    Q_OBJECT
public:
    explicit Tsystem_infodialog(QWidget* parent = nullptr);
    ~Tsystem_infodialog() override;

protected:
    void row_read(bool has_row) override;
    void before_post() override;

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    DbCheckBox* DBCheckBox_ismanisql = nullptr;
    DbCheckBox* DBCheckBox_ismaniarrive = nullptr;
    DbCheckBox* DBCheckBox_ismanisend = nullptr;
    DbCheckBox* DBCheckBox_iscenter = nullptr;
    QLabel* Label_c3 = nullptr;
    DbEdit* DBEdit_c3 = nullptr;
    QLabel* Label_n1 = nullptr;
    DbNumberEdit* DBEdit_n1 = nullptr;
    QCheckBox* CheckBox_n2 = nullptr;
    QLabel* Label_n3 = nullptr;
    DbNumberEdit* DBEdit_n3 = nullptr;
    DbCheckBox* DBCheckBox_isweigproduct = nullptr;
    QLabel* Label_doxweig = nullptr;
    DbNumberEdit* DBEdit_doxweig = nullptr;
    QLabel* Label_c2 = nullptr;
    DbEdit* DBEdit_c2 = nullptr;
};
