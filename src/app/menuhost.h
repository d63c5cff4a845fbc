#pragma once

// What the main menu needs of the window that carries it: the checks before
// a module window opens, where an MDI child goes, and the commands of the
// main window itself. Tmainform implements it; menu tests use a small fake.

#include <QString>

class QWidget;

class MenuHost {
public:
    virtual ~MenuHost() = default;

    // Owner of the menu's message boxes.
    virtual QWidget* host_window() = 0;

    // The duplicate and count checks (an open window of that name is
    // brought forward instead; at most 10 children).
    virtual bool may_open_child(const QString& form_name) = 0;
    virtual bool may_open_child_caption(const QString& form_name, const QString& caption) = 0;
    // Takes a new module window into the MDI area and shows it; the window
    // deletes itself when it closes.
    virtual void add_child(QWidget* form) = 0;

    // 注銷, 登陸 (logged-out menu), 退出, 連接服務器, 系統升級, 全部最小化.
    virtual void log_off() = 0;
    virtual void log_in() = 0;
    virtual void exit_program() = 0;
    virtual void reconnect() = 0;
    virtual void upgrade() = 0;
    virtual void minimise_all() = 0;
};
