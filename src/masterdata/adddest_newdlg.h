#pragma once

// "新增目的地資料" / "修改目的地資料": the destination editor of the
// destination file (dest_newfrm.h). It saves through the server's
// destination procedure (d_insertdest.h) and mirrors an accepted save into
// the list: in add mode it then stays open, cleared for the next destination
// (the 區域 box keeps its area); in change mode it closes.
//
// Controls (objectNames), in the order the user fills them:
//   GroupBox1 "基礎部分":
//     Edit_ename    目的代號 (disabled in change mode)
//     Edit_cname    中文目的地
//     Edit_chname   英文目的地
//     Edit_country  國家
//     Edit_state    州  /  省
//     Edit_tel      區號
//     Edit_zip      郵編
//     ComboBox_area 區域 (the area codes of the area cache; a text that is
//                   none of them is emptied on leaving)
//     DBLookup_stat 所屬站點 (the station cache, key and text stano; a code
//                   may be typed: leaving the box writes a known code in its
//                   stored spelling, an unknown one is left for the server
//                   to refuse)
//   GroupBox2 "批價部分":
//     Edit_zone     站點批價區域
//     Edit_area     外務批價區域
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)"
// Enter moves to the next field, from 外務批價區域 to 保存. 200 ms after the
// editor is shown the texts are limited to the list's column widths and the
// fields are cleared (add) or filled from the list's current row (change).

#include "addbasicdlg.h"

#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class RecordSet;
class TComboBox_new;
class TDBLookupComboboxEh;
class TEdit_new;

class Tadddest_newdialog : public Taddbasicdialog {
    Q_OBJECT
public:
    // `list` is the destination list whose current row a change edits and
    // into which saves are mirrored; not owned.
    static Tadddest_newdialog* create(bool add_mode, RecordSet* list, QWidget* parent = nullptr);
    ~Tadddest_newdialog() override;

    static inline const QString caption_add = QStringLiteral("新增目的地資料");
    static inline const QString caption_change = QStringLiteral("修改目的地資料");
    static inline const QString text_no_code = QStringLiteral("目的代號不能為空！！！");
    static inline const QString text_no_name = QStringLiteral("目的名稱不能為空！！！");
    static inline const QString text_gone = QStringLiteral("此目的地已被刪除，不能修改！！！");
    static constexpr int prepare_delay_ms = 200;

    bool add_mode() const { return add_mode_; }

    // 保存: the fields trimmed, the checks, the save; each refusal a warning
    // with the focus in its field.
    void BitBtn_saveClick();
    // Empties every field but the 區域 box and focuses the code.
    void clear_fields();

protected:
    Tadddest_newdialog(bool add_mode, RecordSet* list, QWidget* parent);

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    TEdit_new* Edit_ename = nullptr;
    TEdit_new* Edit_cname = nullptr;
    TEdit_new* Edit_chname = nullptr;
    TEdit_new* Edit_country = nullptr;
    TEdit_new* Edit_state = nullptr;
    TEdit_new* Edit_tel = nullptr;
    TEdit_new* Edit_zip = nullptr;
    TComboBox_new* ComboBox_area = nullptr;
    TDBLookupComboboxEh* DBLookup_stat = nullptr;
    TEdit_new* Edit_zone = nullptr;
    TEdit_new* Edit_area = nullptr;
    // The station cache behind 所屬站點.
    RecordSet* ADOQuery_stat = nullptr;
    QTimer* Timer1 = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;

private:
    void Timer1Timer();
    void fill_from_list();
    // The typed station code in the station's stored spelling, when the
    // cache has it.
    void match_station();
    bool refuse(QWidget* field, const QString& text);
    // The nine plain texts.
    QList<QLineEdit*> text_fields() const;
    QString station_text() const;
    void set_station_text(const QString& text);

    bool add_mode_ = true;
    QPointer<RecordSet> list_;
};
