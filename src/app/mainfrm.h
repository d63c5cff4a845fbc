#pragma once

// The program's one main window: an MDI frame in which every module window
// opens as a child, with the menu, the status bar (link state, user,
// station, login time, clock) and the heartbeat. It decides whether a
// module window may open (no duplicates, at most 10 children) and logs
// users off and on without leaving the program.

#include "menuhost.h"

#include <QColor>
#include <QMainWindow>

#include <functional>

class LinkMonitor;
class MainMenu;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTimer;

class Tmainform : public QMainWindow, public MenuHost {
    Q_OBJECT
public:
    static constexpr int max_children = 10;
    // The colour one finance window paints with.
    static inline const QColor form_colour_value{0xB5, 0xF0, 0xF0};

    explicit Tmainform(QWidget* parent = nullptr);
    ~Tmainform() override;

    // The open main window, or nullptr.
    static Tmainform* instance();

    QMdiArea* MdiArea = nullptr;
    // Panels 0-5: hint, link state, user, station, login time, clock.
    QLabel* StatusBar1_panel[6] = {};
    // The clock, every second.
    QTimer* Timer_sys = nullptr;
    LinkMonitor* link_monitor = nullptr;
    MainMenu* menu = nullptr;
    QColor form_colour;

    // "服務器狀態：斷線" for 0, "服務器狀態：連線" for 1.
    static QString server_status_text(int state);

    // False when a window of that form name (without regard to case) is
    // open - it is brought forward instead - or when 10 windows are open.
    bool may_open_child(const QString& form_name) override;
    // The same for forms open in several modes: a child matches when its
    // form name begins with `form_name` and its caption is `caption`.
    bool may_open_child_caption(const QString& form_name, const QString& caption) override;
    bool child_is_open(const QString& form_name) const;
    QList<QWidget*> children_forms() const;

    QWidget* host_window() override { return this; }
    void add_child(QWidget* form) override;
    void log_off() override;
    void log_in() override;
    void exit_program() override;
    void reconnect() override;
    void upgrade() override;
    void minimise_all() override;

    // The caption after a login: the company, the program version and the
    // prepaid balance when there is one.
    static QString caption_text();
    // The user and station panels grow with their text.
    static int user_panel_width(const QLabel* label, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FormShow();
    void Timer_sysTimer();
    // After a login from the menu: heartbeat, full menu, rights, panels.
    void logged_in(const QString& station_label);
    void logged_out();
    void set_user_panels(const QString& station_label);
    void set_link_panel(const QString& text);
    static constexpr int panel_padding = 8;
    // Sets the text; the panel is at least `min_width` and wide enough for it.
    static void set_panel_text(QLabel* label, const QString& text, int min_width);
    // Closes every module window; false when one refused.
    bool close_children();
    QMdiSubWindow* find_child(const std::function<bool(QWidget*)>& matches) const;
    bool bring_forward_or_refuse(QMdiSubWindow* match);

    bool shown_ = false;
};
