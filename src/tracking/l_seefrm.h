#pragma once

// The message list "查看留言": published station messages of a period, for
// the user's station, the user's network or all, coloured by how they
// concern the user's station; the detail opens on the current row, and
// users of the group "ADMIN" may delete a message.
//
// Controls (objectNames):
//   DateTime1 "時間" .. datetime2 "至" (dates), BitBtn_query "查詢"
//   Radio_2 "本站點留言" (checked at start), Radio_3 "本公司可瀏覽留言",
//   Radio_4 "全部留言"
//   Shape_own / Label_own "為本站點留言", Shape_seen / Label_seen
//   "為本站點可瀏覽" (the legend)
//   DBEh over ADOQuery (read-only; a title click sorts, a second reverses)
//   BitBtn_see "查看", BitBtn_close "關閉", BitBtn_del "刪除" (ADMIN only)
//   Timer1 (the grid's hint: the current message's text, every half second)

#include "commonfrm.h"

#include <QColor>
#include <memory>

class DataGrid;
class QLabel;
class QRadioButton;
class QTimer;
class RecordSet;
class Tmessage_delete_published;
class tdateTimePicker_new;

class Tl_seeForm : public TcommonForm {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("l_seeForm");
    static inline const QColor own_colour{203, 231, 245};
    static inline const QColor seen_colour{236, 191, 235};

    explicit Tl_seeForm(QWidget* parent = nullptr);
    ~Tl_seeForm() override;

    // 查詢.
    void BitBtn_queryClick();
    // 查看: the detail on the current row.
    void BitBtn_seeClick();
    // 刪除: the current message, after the question (ADMIN only).
    void BitBtn_delClick();

protected:
    QLabel* Label_from = nullptr;
    tdateTimePicker_new* DateTime1 = nullptr;
    QLabel* Label_to = nullptr;
    tdateTimePicker_new* datetime2 = nullptr;
    QPushButton* BitBtn_query = nullptr;
    QRadioButton* Radio_2 = nullptr;
    QRadioButton* Radio_3 = nullptr;
    QRadioButton* Radio_4 = nullptr;
    QLabel* Shape_own = nullptr;
    QLabel* Label_own = nullptr;
    QLabel* Shape_seen = nullptr;
    QLabel* Label_seen = nullptr;
    RecordSet* ADOQuery = nullptr;
    DataGrid* DBEh = nullptr;
    QPushButton* BitBtn_see = nullptr;
    QPushButton* BitBtn_close = nullptr;
    QPushButton* BitBtn_del = nullptr;
    QTimer* Timer1 = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Timer1Timer();

    std::unique_ptr<Tmessage_delete_published> delete_;
};
