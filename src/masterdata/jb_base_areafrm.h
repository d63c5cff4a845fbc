#pragma once

// "區域基本資料": the areas that group stations (stat.c3) and destinations
// (dest.areacode), with 新增 and 修改 through the area editor
// (jb_base_addareadlg.h) and 刪除 after a question. Every write goes through
// the area procedure (d_insertarea.h); the list mirrors what the server
// stored until the next 刷新. An area that stations or destinations still
// name is not deleted: the server refuses, the warning says who names it,
// and the row stays.
//
// Grid columns: areano 區域代號, areaname 區域名稱. Search: Radio_1 區域代號,
// Radio_2 區域名稱. Toolbar: 新增, 修改, 刪除, 刷新, EXCEL, 關閉 and the row
// count.

#include "d_insertarea.h"
#include "tabletoolfrm.h"

#include <memory>

class Tjb_base_areaform : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Tjb_base_areaform(QWidget* parent = nullptr);
    ~Tjb_base_areaform() override;

    static inline const QString form_name = QStringLiteral("jb_base_areaform");
    static inline const QString caption = QStringLiteral("區域基本資料");

    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這筆記錄嗎？");
    static inline const QString text_delete_failed = QStringLiteral("無法刪除數據，請重新刪除！！！");
    static inline const QString text_used_by_stations = QStringLiteral("此區域仍是站點的所屬區域，不能刪除！！！");
    static inline const QString text_used_by_destinations =
        QStringLiteral("此區域仍是目的地的所屬區域，不能刪除！！！");

    void BitBtn_addClick();
    void BitBtn_editClick();
    // 刷新: the list again, as at the show.
    void BitBtn_refreshClick();

    // The row count of the list as it stands.
    void show_count();

protected:
    void FormShow() override;
    // Online and after the question: deletes the current area on the server;
    // the row goes when the server did it.
    void BitBtn_deleteClick() override;

private:
    void show_list();
    void run_editor(bool add_mode);

    std::unique_ptr<Tinsertarea> area_;
};
