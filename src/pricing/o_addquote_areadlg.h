#pragma once

// The scheme editor of the pricing-zone window (o_hub_areafrm.h): mode 1
// (and 4) adds schemes and stays open, emptied, for the next one; mode 2
// changes the name and remark of the current scheme and closes. It saves
// through the window's save_quote_area().
//
// Controls (objectNames) in tab order: Edit_quoteno 代號 (disabled in mode
// 2), Edit_quotename 名稱, Edit_remark 備注, BitBtn_save "保存(F2)",
// BitBtn_close "取消(ESC)".

#include "addbasic_newdlg.h"

#include <QPointer>

class QLabel;
class TEdit_new;
class To_hub_areaform;

class To_addquote_areadialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString design_caption = QStringLiteral("新增批價分區");
    static inline const QString text_no_code = QStringLiteral("代號不能為空！！！");
    static inline const QString text_no_name = QStringLiteral("名稱不能為空！！！");

    To_addquote_areadialog(int mode, const QString& suffix, To_hub_areaform* form);
    ~To_addquote_areadialog() override;

    void BitBtn_saveClick();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    TEdit_new* Edit_quoteno = nullptr;
    TEdit_new* Edit_quotename = nullptr;
    TEdit_new* Edit_remark = nullptr;

    void FormShow() override;

private:
    void clear_fields();
    void refuse(QWidget* field, const QString& text);

    QPointer<To_hub_areaform> form_;
};
