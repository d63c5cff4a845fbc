#pragma once

// "添加收件人資料" / "修改收件人資料": adds consignees to the book through the
// server's procedure (d_insertcosin.h), staying open for the next one, or
// changes the book list's current row, which posts it to consin and closes.
// The book's list is not touched by an add; a change that another
// workstation overtook is refused with the list's own message and nothing
// is stored.
//
// Boxes (objectNames) in tab order, each limited to its column's size:
//   DBEdit_UNIFYNO   簡稱/統編 (read-only when changing)
//   dbedit_clno      客戶代號 (read-only when changing)
//   dbEdit_consin    收件公司
//   dbedit_consinee  (*)收件人
//   dbedit_tel       (*)電話
//   dbedit_cnaddr    地址
//   dbedit_enconsin1 英文公司
//   dbedit_enaddr3   英文地址
//   dbedit_recity    city (no label)
//   dbedit_restate   state (no label)
// BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)". Enter moves to the next
// box (from the last to 保存), Up without Alt to the previous one. Optional
// texts left empty are stored as "*".

#include "addbasicdlg.h"
#include "o_consinquery.h"

#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class RecordSet;
class Tinsertcosin;

class To_addconsin_dialog : public Taddbasicdialog {
    Q_OBJECT
public:
    // `list` is the book's list (its current row is the one changed); not
    // owned.
    To_addconsin_dialog(bool add_mode, RecordSet* list, QWidget* parent = nullptr);
    ~To_addconsin_dialog() override;

    static To_addconsin_dialog* create_for_mode(bool add_mode, RecordSet* list, QWidget* parent = nullptr);

    static inline const QString caption_add = QStringLiteral("添加收件人資料");
    static inline const QString caption_change = QStringLiteral("修改收件人資料");
    static inline const QString text_no_customer = QStringLiteral("客戶代號不能為空！！！");
    static inline const QString text_no_consignee = QStringLiteral("收件人不能為空！！！");
    static inline const QString text_no_phone = QStringLiteral("收件人電話不能為空！！！");

    const bool add_mode;

    // 保存(F2): the checks in order, then the add or the change.
    void BitBtn_saveClick();

protected:
    QLineEdit* DBEdit_UNIFYNO = nullptr;
    QLineEdit* dbedit_clno = nullptr;
    QLineEdit* dbEdit_consin = nullptr;
    QLineEdit* dbedit_consinee = nullptr;
    QLineEdit* dbedit_tel = nullptr;
    QLineEdit* dbedit_cnaddr = nullptr;
    QLineEdit* dbedit_enconsin1 = nullptr;
    QLineEdit* dbedit_enaddr3 = nullptr;
    QLineEdit* dbedit_recity = nullptr;
    QLineEdit* dbedit_restate = nullptr;

    // Reads the column sizes of consin and limits the boxes to them; the
    // focus to 簡稱/統編 (add) or 收件公司 (change).
    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;

private:
    QList<QLineEdit*> boxes() const;
    consignee::Entry typed_entry() const;
    // The warning, and the focus in `box`.
    void refuse(QLineEdit* box, const QString& text);
    void add_consignee();
    void change_consignee();

    QPointer<RecordSet> list_;
    std::unique_ptr<Tinsertcosin> insertconsin_;
};
