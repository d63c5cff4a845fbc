#pragma once

// "新增站點資料" / "修改站點資料": the station editor of the station list
// (station_newfrm.h). It is not bound to the list: 200 ms after it is shown
// it clears its fields (add) or fills them from the list's current station
// (change); 保存 checks them, trims them and hands them to the list's
// save_station(). An add keeps the editor open, cleared for the next
// station (area and home currency kept); a change closes it.
//
// Controls (objectNames), in tab order:
//   GroupBox1 "基礎部分"
//     Edit_stano          站點代號 (disabled in change mode)
//     Edit_station        站點名稱
//     ComboBox_stattype   站點類型, the items "0" to "5" only
//     ComboBox_area       區域: "" and the area codes of the area cache
//     ComboBox_c2         財務中心: the stations of type "2" and "0"
//     DBLookup_dest       目的地, a code or name of the destination cache
//     MaskEdit_n1         收件成本檔 \ six digits, right-aligned when left;
//     MaskEdit_n2         派件成本檔 / left empty: 0
//     CheckBox_isnetwork  網絡站點
//     Label_legend        the station types
//   GroupBox2 "其他部分"
//     Edit_send_director, Edit_send_director_hand, Edit_c1, Edit_send_fax,
//     Edit_send_tel       主管, 主管電話, 查詢小姐, 傳真, 電話
//     ComboBox_send_time  派送時效: "", "當天件", "即日件" or any text
//     CheckBox_iswww, CheckBox_istoday, CheckBox_isreturn, CheckBox_iscc,
//     CheckBox_iscod      網站公布, 做當天件, 做簽回單, 做到付款, 做代收款
//     Edit_cc_charge      到付限額 \ amounts of two decimals;
//     Edit_cod_charge     代收限額 / left empty: 0
//     ComboBox_cur        本位幣: the currencies of the currency cache
//     Edit_remark         備注
//     Memo_send_area, Memo_send_area_no, Memo_list
//                         派件區域, 不派件區域, 非當天件區域
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)"
//   Timer1              the 200 ms of the preparation after the show
//
// Keys: Enter acts as Tab in every field but the three memos (which take it
// as a line break), and from 網絡站點 goes to 主管; Up moves to the previous
// field from any control unless a combo box's list is dropped down; Alt
// turns both off. F2 saves and Esc closes (Taddbasicdialog).

#include "addbasicdlg.h"
#include "fieldfocus.h"
#include "station_newdata.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class RecordSet;
class TComboBox_new;
class TEdit_new;
class Tstation_newform;
class tdblookupcomboboxeh_code;
class tmaskEdit_new;
class tnumberEdit;

// A free-text combo box painted in the focus colour: typed text is kept as
// it is and never added to the items.
class TStationCombo : public FieldFocus<QComboBox, TStationCombo, FocusPaint::colour> {
    Q_OBJECT
public:
    explicit TStationCombo(QWidget* parent = nullptr);

signals:
    void entered();
    void exited();
};

// A memo that takes at most max_length() characters; what is typed or
// pasted beyond is dropped.
class TStationMemo : public FieldFocus<QPlainTextEdit, TStationMemo, FocusPaint::colour> {
    Q_OBJECT
public:
    explicit TStationMemo(QWidget* parent = nullptr);

    // 0: no limit.
    void set_max_length(int length);
    int max_length() const { return max_length_; }

signals:
    void entered();
    void exited();

private:
    void keep_within_limit();

    int max_length_ = 0;
};

class Taddstation_newdialog : public Taddbasicdialog {
    Q_OBJECT
public:
    // `window` is the list whose save_station() saves, `list` its rows (the
    // current one is changed in change mode); neither is owned.
    Taddstation_newdialog(Tstation_newform* window, RecordSet* list, bool add_mode);
    ~Taddstation_newdialog() override;

    static inline const QString caption_add = QStringLiteral("新增站點資料");
    static inline const QString caption_change = QStringLiteral("修改站點資料");
    static constexpr int prepare_delay_ms = 200;

    const bool add_mode;

    // 保存: the checks, then the save through the list window.
    void BitBtn_saveClick();
    // Empties the fields for the next station (area and home currency stay)
    // and puts the focus into 站點代號.
    void clear_fields();

protected:
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    TEdit_new* Edit_stano = nullptr;
    TEdit_new* Edit_station = nullptr;
    TComboBox_new* ComboBox_stattype = nullptr;
    TStationCombo* ComboBox_area = nullptr;
    TStationCombo* ComboBox_c2 = nullptr;
    tdblookupcomboboxeh_code* DBLookup_dest = nullptr;
    tmaskEdit_new* MaskEdit_n1 = nullptr;
    tmaskEdit_new* MaskEdit_n2 = nullptr;
    QCheckBox* CheckBox_isnetwork = nullptr;
    QLabel* Label_legend = nullptr;
    TEdit_new* Edit_send_director = nullptr;
    TEdit_new* Edit_send_director_hand = nullptr;
    TEdit_new* Edit_c1 = nullptr;
    TEdit_new* Edit_send_fax = nullptr;
    TEdit_new* Edit_send_tel = nullptr;
    TStationCombo* ComboBox_send_time = nullptr;
    QCheckBox* CheckBox_iswww = nullptr;
    QCheckBox* CheckBox_istoday = nullptr;
    QCheckBox* CheckBox_isreturn = nullptr;
    QCheckBox* CheckBox_iscc = nullptr;
    QCheckBox* CheckBox_iscod = nullptr;
    tnumberEdit* Edit_cc_charge = nullptr;
    tnumberEdit* Edit_cod_charge = nullptr;
    TStationCombo* ComboBox_cur = nullptr;
    TEdit_new* Edit_remark = nullptr;
    TStationMemo* Memo_send_area = nullptr;
    TStationMemo* Memo_send_area_no = nullptr;
    TStationMemo* Memo_list = nullptr;
    QTimer* Timer1 = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;

private:
    void Timer1Timer();
    void fill_from_list();
    void limit_to_field_sizes();
    void cost_file_left(tmaskEdit_new* edit);
    stations::StationValues read_values() const;
    QWidget* field_of(stations::Field field) const;
    QString row_text(const char* field) const;

    QPointer<Tstation_newform> window_;
    QPointer<RecordSet> list_;
};
