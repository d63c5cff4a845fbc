#pragma once

// The area editor of the area list (jb_base_areafrm.h): "新增區域資料" adds
// areas (it stays open for the next one after each save), "修改區域資料"
// renames the list's current area. It saves through the area procedure
// (d_insertarea.h) and mirrors what the server stored into the list.
//
// Controls (objectNames): Edit_areano 區域代號 (disabled in change mode),
// Edit_areaname 區域名稱, BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)".
// Enter moves from the code to the name and from the name to 保存; Up moves
// to the field before; F2 saves, Esc cancels.

#include "addbasicdlg.h"
#include "d_insertarea.h"

#include <QPointer>

class QLabel;
class RecordSet;
class TEdit_new;

class Tjb_base_addareadialog : public Taddbasicdialog {
    Q_OBJECT
public:
    static inline const QString caption_add = QStringLiteral("新增區域資料");
    static inline const QString caption_change = QStringLiteral("修改區域資料");
    static inline const QString text_no_code = QStringLiteral("區域代號不能為空！！！");
    static inline const QString text_no_name = QStringLiteral("區域名稱不能為空！！！");
    static inline const QString text_code_exists = QStringLiteral("區域代號已存在！！！");
    static inline const QString text_name_exists = QStringLiteral("區域名稱已存在！！！");
    static inline const QString text_gone = QStringLiteral("此區域已經不存在，請刷新！！！");
    static inline const QString text_save_failed = QStringLiteral("無法新增或修改數據，請重新保存！！！");

    // `list` is the area list the editor is bound to (not owned).
    Tjb_base_addareadialog(bool add_mode, RecordSet* list, QWidget* parent = nullptr);
    ~Tjb_base_addareadialog() override;

    const bool add_mode;

    // 保存: trims both fields, checks them and saves.
    void BitBtn_saveClick();
    // The procedure for one add or change; false with the reason shown (a
    // refused code or name with the focus in its field), or offline.
    bool save_area(bool add);
    // Empties both fields and focuses the code.
    void clear_fields();

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    TEdit_new* Edit_areano = nullptr;
    TEdit_new* Edit_areaname = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;

private:
    void refuse(QWidget* field, const QString& text);

    QPointer<RecordSet> list_;
    Tinsertarea area_;
};
