#pragma once

// The area editor of the pricing-zone window (o_hub_areafrm.h), for one
// scheme: mode 1 (and 4) adds areas and stays open, emptied, for the next
// one; mode 2 renames the current area and closes. The area code is one of
// the pricing areas of the local cache area_quote (column areacode). It
// saves through the window's save_hub_area().
//
// Controls (objectNames) in tab order: ComboBox_area 區域代號 (accepts only
// its items in modes 1 and 4; disabled in mode 2), Edit_areaname 區域名稱,
// BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)".

#include "addbasic_newdlg.h"

#include <QPointer>

class QLabel;
class RecordSet;
class TComboBox_new;
class TEdit_new;
class To_hub_areaform;

class To_addhub_areadialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString text_no_code = QStringLiteral("區域代號不能為空！！！");
    static inline const QString text_no_name = QStringLiteral("區域名稱不能為空！！！");
    static inline const QString area_cache = QStringLiteral("area_quote");

    // `list` is the window's area list (the current area for mode 2).
    To_addhub_areadialog(int mode, RecordSet* list, const QString& suffix, const QString& scheme,
                         To_hub_areaform* form);
    ~To_addhub_areadialog() override;

    const QString scheme;

    void BitBtn_saveClick();

    // The cache's area codes, read at the show.
    RecordSet* ADOQuery_area_quote = nullptr;

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    TComboBox_new* ComboBox_area = nullptr;
    TEdit_new* Edit_areaname = nullptr;

    void FormShow() override;

private:
    void clear_fields();
    void refuse(QWidget* field, const QString& text);

    QPointer<To_hub_areaform> form_;
};
