#pragma once

// The upgrade parameters "升級參數設置" of the user's network (menu item
// 升級設置 under 軟件設置): whether stations upgrade themselves, the version
// they must run and the upgrade programs. The pattern of the three parameter
// dialogs is company_rowdlg.h.
//
// Controls (objectNames):
//   GroupBox1 "Kestrova升級設置": DBCheckBox_isupgrape "是否支持自動升級",
//     Label_currversion "最新版本" DBEdit_currversion,
//     Label_c1 "升級EXE" DBEdit_c1
//   GroupBox2 "Ormx升級設置": Label_c5 "最新版本" DBEdit_c5,
//     Label_c6 "升級EXE" DBEdit_c6

#include "company_rowdlg.h"

class DbCheckBox;
class DbEdit;
class QGroupBox;
class QLabel;

class Tupgrape_infodialog : public CompanyRowDialog {
    Q_OBJECT
public:
    explicit Tupgrape_infodialog(QWidget* parent = nullptr);
    ~Tupgrape_infodialog() override;

protected:
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    DbCheckBox* DBCheckBox_isupgrape = nullptr;
    QLabel* Label_currversion = nullptr;
    DbEdit* DBEdit_currversion = nullptr;
    QLabel* Label_c1 = nullptr;
    DbEdit* DBEdit_c1 = nullptr;
    QLabel* Label_c5 = nullptr;
    DbEdit* DBEdit_c5 = nullptr;
    QLabel* Label_c6 = nullptr;
    DbEdit* DBEdit_c6 = nullptr;
};
