#pragma once

// The quote file header dialog of the quote window (o_quote_tablefrm.h):
// "新增報價檔號" adds files (it stays open, emptied, after each save),
// "修改報價檔號" changes the current file (number and method fixed). It saves
// through the window's save_quote_file().
//
// Controls (objectNames) in tab order:
//   edit_quoteno          報價檔號 (a whole number, 1 to 99999999)
//   Edit_quotename        報價檔名稱
//   ComboBox_quotetype    批價算法 ("A", "B", "C")
//   Edit_price            單價 (two decimals; empty is 0)
//   ComboBox_quote_area   分區方法 (the zone schemes of the cache quote_area)
//   Edit_remark           備注
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)"

#include "addbasic_newdlg.h"

#include <QPointer>

class QLabel;
class TComboBox_new;
class TEdit_new;
class To_quote_tableForm;
class tnumberEdit;

class Tbj_quote_addquoteno_dialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption_suffix = QStringLiteral("報價檔號");
    static inline const QString text_no_number = QStringLiteral("報價檔號不能為空！！！");
    static inline const QString text_no_method = QStringLiteral("批價算法不能為空！！！");
    static inline const QString text_no_scheme = QStringLiteral("分區方法不能為空！！！");

    Tbj_quote_addquoteno_dialog(int mode, To_quote_tableForm* window);
    ~Tbj_quote_addquoteno_dialog() override;

    void BitBtn_saveClick();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    tnumberEdit* edit_quoteno = nullptr;
    TEdit_new* Edit_quotename = nullptr;
    TComboBox_new* ComboBox_quotetype = nullptr;
    tnumberEdit* Edit_price = nullptr;
    TComboBox_new* ComboBox_quote_area = nullptr;
    TEdit_new* Edit_remark = nullptr;

    void FormShow() override;

private:
    void clear_fields();
    void refuse(QWidget* field, const QString& text);

    QPointer<To_quote_tableForm> window_;
};
