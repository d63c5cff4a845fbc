#pragma once

// "批價分區設定": the pricing-zone schemes of the user's station, the areas
// of the current scheme and the destinations of the current area, side by
// side. Each level writes through its record class (d_quote_area.h); a
// save the server did shows in its list at once.
//
// Controls (objectNames):
//   GroupBox_quote_area "批價分區設定": DBGrid_quote_area (quoteno 代號,
//     quotename 名稱, loc_code 設定站點), BitBtn_addquote 新增,
//     BitBtn_editquote 修改, BitBtn_delquote 刪除;
//   GroupBox_hub_area "區域": DBGrid_hub_area (area 區域代號, areaname
//     區域名稱), Label_areacount, BitBtn_addarea 新增區域, BitBtn_delarea
//     刪除區域, BitBtn_editarea 修改區域;
//   GroupBox_area_dest "目的地": DBGrid_area_dest (ename 目的代號, cname
//     目的名稱), Label_destcount, BitBtn_adddest 新增目的地, BitBtn_deldest
//     刪除目的地.
// The toolbar is hidden. Two timers (Timer_quote, Timer_area) follow the
// current scheme and area every second and load the level below.

#include "d_quote_area.h"
#include "toolcommonfrm.h"

#include <memory>

class DataGrid;
class QGroupBox;
class QLabel;
class QTimer;
class RecordSet;
class TBitBtn;

class To_hub_areaform : public TtoolcommonForm {
    Q_OBJECT
public:
    explicit To_hub_areaform(QWidget* parent = nullptr);
    ~To_hub_areaform() override;

    static inline const QString form_name = QStringLiteral("o_hub_areaform");
    static inline const QString caption = QStringLiteral("批價分區設定");
    static constexpr int follow_interval_ms = 1000;

    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這條記錄嗎？");
    static inline const QString text_ask_delete_scheme = QStringLiteral("此分區所屬的區域將會刪除，你真的確認刪除嗎？");
    static inline const QString text_ask_delete_area = QStringLiteral("此區域所屬的目的地將會刪除，你真的確認刪除嗎？");

    // The lists of the three levels and the destinations no area of the
    // current scheme holds yet.
    RecordSet* ADOQuery_quote_area = nullptr;
    RecordSet* ADOQuery_hub_area = nullptr;
    RecordSet* ADOQuery_area_dest = nullptr;
    RecordSet* ADOQuery_selectdest = nullptr;

    QTimer* Timer_quote = nullptr;
    QTimer* Timer_area = nullptr;

    // The saves of the three levels, for the buttons and the dialogs: the
    // user and his station go with the values. "1" saved, or the error's
    // text (after its warning, unless the link handling took it); "" after
    // a refusal's warning over `owner`.
    QString save_quote_area(QWidget* owner, int operation, const QString& code, const QString& name,
                            const QString& remark);
    QString save_hub_area(QWidget* owner, int operation, const QString& scheme, const QString& area,
                          const QString& name);
    QString save_area_dest(QWidget* owner, int operation, const QString& scheme, const QString& area,
                           const QString& dest, const QString& dest_name);

    // The destinations the scheme has in no area into ADOQuery_selectdest,
    // unless that list is open already. False after the failure was shown.
    bool open_unzoned_dests(const QString& scheme);

    void readquote_areaExecute();
    void readhub_areaExecute(const QString& scheme);
    void readarea_destExecute(const QString& scheme, const QString& area);

    void BitBtn_addquoteClick();
    void BitBtn_editquoteClick();
    void BitBtn_delquoteClick();
    void BitBtn_addareaClick();
    void BitBtn_editareaClick();
    void BitBtn_delareaClick();
    void BitBtn_adddestClick();
    void BitBtn_deldestClick();

protected:
    void FormShow() override;

    QGroupBox* GroupBox_quote_area = nullptr;
    QGroupBox* GroupBox_hub_area = nullptr;
    QGroupBox* GroupBox_area_dest = nullptr;
    DataGrid* DBGrid_quote_area = nullptr;
    DataGrid* DBGrid_hub_area = nullptr;
    DataGrid* DBGrid_area_dest = nullptr;
    QLabel* Label_areacount = nullptr;
    QLabel* Label_destcount = nullptr;
    TBitBtn* BitBtn_addquote = nullptr;
    TBitBtn* BitBtn_editquote = nullptr;
    TBitBtn* BitBtn_delquote = nullptr;
    TBitBtn* BitBtn_addarea = nullptr;
    TBitBtn* BitBtn_delarea = nullptr;
    TBitBtn* BitBtn_editarea = nullptr;
    TBitBtn* BitBtn_adddest = nullptr;
    TBitBtn* BitBtn_deldest = nullptr;

private:
    void Timer_quoteTimer();
    void Timer_areaTimer();
    void show_area_count();
    void show_dest_count();
    void run_scheme_dialog(int mode);
    void run_area_dialog(int mode);
    Tquote_area& quote_area();
    Thub_area& hub_area();
    Tarea_dest& area_dest();

    std::unique_ptr<Tquote_area> quote_area_;
    std::unique_ptr<Thub_area> hub_area_;
    std::unique_ptr<Tarea_dest> area_dest_;
    // The scheme whose areas, and the scheme and area whose destinations,
    // were loaded last.
    QString loaded_scheme_;
    bool areas_loaded_ = false;
    QString loaded_dest_scheme_;
    QString loaded_dest_area_;
    bool dests_loaded_ = false;
};
