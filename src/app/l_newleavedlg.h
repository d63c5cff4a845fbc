#pragma once

// The latest station messages "最新留言板", shown once after an online login
// when the company has switched it on: the notes of the last days addressed
// to all stations or to the user's station, newest first. A row opens in the
// message detail; opening a problem shipment from here marks it read on the
// server.
//
// Controls (objectNames): DBEh (the read-only grid over ADOQuery),
// BitBtn_detail "詳細留言", BitBtn_close "關閉", Timer1 (500 ms: the grid's
// hint follows the current row's text).

#include "dialogfrm.h"

#include <QDateTime>

class DataGrid;
class QPushButton;
class QTimer;
class RecordSet;

class Tl_newleave_dialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Tl_newleave_dialog(QWidget* parent = nullptr);
    ~Tl_newleave_dialog() override;

    static constexpr int hint_interval_ms = 500;

    DataGrid* DBEh = nullptr;
    QPushButton* BitBtn_detail = nullptr;
    QPushButton* BitBtn_close = nullptr;
    QTimer* Timer1 = nullptr;
    // Every column of the notes rows found. Not bound to the table: a row is
    // marked read on the server by its key "id" (notes.h), then here.
    RecordSet* ADOQuery = nullptr;

    // Opens ADOQuery: the notes dated from `days` days before `now` up to
    // `now` whose targets are "所有站點" or contain the user's station name,
    // newest first. A failure shows nothing (a lost link or a time-out only
    // switches the program offline); false then.
    bool open_messages(const QDateTime& now, int days);

    // 詳細留言: a problem shipment ("isproblem" "1") is marked read on the
    // server first; then the detail dialog opens on the current row.
    void BitBtn_detailClick();

protected:
    // The base's show, then the hint timer when there are rows.
    void FormShow() override;
    void hideEvent(QHideEvent* event) override;

private:
    void Timer1Timer();
    // Marks the current row read on the server and then in the list; false
    // (after telling the user) when the write failed, with the row left
    // unread.
    bool mark_current_read();
};

// After an online login with the company option on: opens the latest
// messages (company().message_days days back) and, when there are any, shows
// them modally on `owner`. False only when the query failed; true when the
// option is off, the login is offline, nothing was found or the list was
// shown and closed.
bool show_latest_messages(QWidget* owner);
