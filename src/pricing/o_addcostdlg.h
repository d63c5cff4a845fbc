#pragma once

// "新增成本" / "復制成本" / "修改成本": the row editor of the cost window
// (o_costfrm.h). Its fields are bound to the window's current row, which it
// appends (add, copy) or puts into edit (change) when it is made; 保存 posts
// the row to the server table. Add mode then starts the next row; the other
// modes close. However it closes, a row it did not post is dropped (a
// change undone).
//
// Controls (objectNames) in tab order:
//   DBComboBox_type    類型 ("SPX", "DOX"; leaving it with another text
//                      keeps the focus there)
//   DBLookup_dest      批價區域 (the destinations of the local cache, listed
//                      by name; the zone is stored; a typed zone or name is
//                      taken)
//   DBLookup_hub       派件方 (the agent customers of the local cache)
//   DBEdit_wt_break1   起始重量
//   DBEdit_wt_break2   終止重量
//   DBEdit_igram1      起重
//   DBEdit_ngram1      續重
//   DBEdit_iunit1      起價
//   DBEdit_nunit1      續價
//   CheckBox_check     保存時驗證報價是否重复 (ticked)
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)" (Taddbasicdialog)
// Enter moves to the next field (from 續價 to 保存), F4 drops the list of
// 批價區域 or 派件方 down, F2 saves.
//
// 保存 refuses, each with a warning and the focus in its field: a band end,
// first or next weight, first or next price not above 0, a negative band
// start, a value over its limit (band start, first and next weight 10000,
// band end 100000, prices 100000) and a band end not above its start. A
// number field refuses a typed comma, blank or letter with a warning at once
// ("起重只能輸入數字！"); a third decimal is not taken. With
// the check ticked and the key (type, area, agent, band) changed since the
// show, a row of that key at any station refuses the save
// ("此報價已經存在！！！"); a copy whose key was not changed is refused
// outright. Two workstations saving one key at once: the table's unique key
// refuses the second, with the same message.

#include "addbasicdlg.h"
#include "dbcontrols.h"
#include "fieldfocus.h"

#include <QList>
#include <QPointer>
#include <QVariant>

class QCheckBox;
class QLabel;
class RecordSet;
class TDBLookupComboboxEh;
class TDBLookupComboboxEhDrop;

// The bound type list, with the form's exit handler.
class TCostTypeCombo : public FieldFocus<DbComboBox, TCostTypeCombo> {
    Q_OBJECT
public:
    explicit TCostTypeCombo(QWidget* parent = nullptr) : FieldFocus(parent) {}

signals:
    void entered();
    void exited();
};

class To_addcostdialog : public Taddbasicdialog {
    Q_OBJECT
public:
    static inline const QString caption_add = QStringLiteral("新增成本");
    static inline const QString caption_copy = QStringLiteral("復制成本");
    static inline const QString caption_change = QStringLiteral("修改成本");

    static inline const QString text_band_end = QStringLiteral("終止重量不能小於0！");
    static inline const QString text_first_weight = QStringLiteral("起重不能小於0！");
    static inline const QString text_next_weight = QStringLiteral("續重不能小於0！");
    static inline const QString text_first_price = QStringLiteral("起價不能小於0！");
    static inline const QString text_next_price = QStringLiteral("續價不能小於0！");
    static inline const QString text_band_start = QStringLiteral("起始重量不能小於0！");
    static inline const QString text_band_order = QStringLiteral("終止重量必須大於起始重量！");
    static inline const QString text_copy_unchanged = QStringLiteral("此成本檔已經存在,請做修改後纔能保存！！！");
    static inline const QString text_exists = QStringLiteral("此報價已經存在！！！");
    static inline const QString text_lookup_failed = QStringLiteral("保存報價失敗！！！");
    // After the field's caption.
    static inline const QString text_digits_only = QStringLiteral("只能輸入數字！");

    // `add_mode` for 新增, `copy_mode` for 复制, neither for 修改; the customer
    // flag and code are not read. `rows`: the window's list (not owned),
    // whose current row is copied or changed.
    To_addcostdialog(bool add_mode, bool customer, const QString& customer_code, bool copy_mode, RecordSet* rows,
                     QWidget* parent = nullptr);
    ~To_addcostdialog() override;

    const bool add_mode;
    const bool copy_mode;

    // 保存(F2): the refusals in order, the duplicate check, then the post.
    void BitBtn_saveClick();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    TCostTypeCombo* DBComboBox_type = nullptr;
    TDBLookupComboboxEh* DBLookup_dest = nullptr;
    TDBLookupComboboxEhDrop* DBLookup_hub = nullptr;
    DbNumberEdit* DBEdit_wt_break1 = nullptr;
    DbNumberEdit* DBEdit_wt_break2 = nullptr;
    DbNumberEdit* DBEdit_igram1 = nullptr;
    DbNumberEdit* DBEdit_ngram1 = nullptr;
    DbNumberEdit* DBEdit_iunit1 = nullptr;
    DbNumberEdit* DBEdit_nunit1 = nullptr;
    QCheckBox* CheckBox_check = nullptr;

    // The destinations and agents the lists offer (local caches).
    RecordSet* ADOQuery_dest = nullptr;
    RecordSet* ADOQuery_agent = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    struct Key {
        QVariant type, dest, hub, wt_break1, wt_break2;
    };

    bool editing() const;
    // The first values of a new row.
    void start_new_row();
    // The key of the row as it stands.
    Key current_key() const;
    static bool same_key(const Key& a, const Key& b);
    // The warning, and the focus in `field`.
    bool refuse(QWidget* field, const QString& text);
    // The checks of the values; false after a refusal.
    bool values_pass();
    // Leaving 批價區域: a typed zone or destination name (without regard to
    // case) stores its zone; an emptied box stores an empty area; any other
    // text is dropped and the stored area shown again.
    void dest_left();
    // Trims the codes and writes an empty area, agent or type as empty text.
    void tidy_codes();
    // Drops a row that was not posted.
    void drop_unsaved();
    QList<QWidget*> fields() const;

    QPointer<RecordSet> rows_;
    Key shown_key_;
};
