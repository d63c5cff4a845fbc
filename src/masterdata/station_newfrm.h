#pragma once

// "站點資料": the network's stations, every one of them, in a list over
// "stat" that is never written back. 新增 and 修改 open the station editor
// (addstation_newdlg.h); 刪除 asks and deletes the current station. Every
// write goes through save_station() and the station procedure
// (d_jb_base_insertstat.h), whose answer is mirrored into the list; 刷新
// reads the list again.
//
// Grid columns and search: station_newdata.h. Toolbar: 新增, 修改, 刪除, 刷新,
// 選擇, EXCEL, 關閉 and the count "共 n 筆數據"; 保存 and 打印 hidden. Radio_1
// 站點代號, Radio_2 站點名稱.

#include "station_newdata.h"
#include "tabletoolfrm.h"

#include <memory>

class Tjb_base_stat;

class Tstation_newform : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Tstation_newform(QWidget* parent = nullptr);
    ~Tstation_newform() override;

    static inline const QString form_name = QStringLiteral("station_newform");
    static inline const QString caption = QStringLiteral("站點資料");
    static inline const QString text_delete_question = QStringLiteral("你真的要刪除這筆記錄嗎？");
    static inline const QString text_save_failed = QStringLiteral("保存過程中現錯誤，請重新保存！！！");

    // The window's one save, for the editor (op_add, op_change) and 刪除
    // (op_delete): true when the server stored it (and the list mirrors it).
    // A refusal has been warned about over `window`; a lost link is handled
    // by the link handling; any other error warns text_save_failed. A
    // procedure that cannot be prepared makes it false without a word (the
    // next save prepares again).
    bool save_station(QObject* window, int operation, const stations::StationValues& values);

    // 新增: the editor in add mode.
    void BitBtn_addClick();
    // 修改: the editor on the current station, when the list has one.
    void BitBtn_editClick();
    // 刷新: the list read again.
    void BitBtn_refreshClick();

protected:
    void FormShow() override;
    // Offline: the reconnect question alone. Online, with a current station:
    // the question, and on Yes the delete through save_station().
    void BitBtn_deleteClick() override;

private:
    void load_list();
    void show_count();
    void run_editor(bool add_mode);

    std::unique_ptr<Tjb_base_stat> stat_;
};
