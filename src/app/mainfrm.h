#pragma once

// The program's one main window: an MDI frame in which every module window
// opens as a child, with the menu, the status bar (link state, user,
// station, login time, clock) and the heartbeat. It decides whether a
// module window may open (no duplicates, at most 10 children) and logs
// users off and on without leaving the program.

#include "menuhost.h"

#include <QColor>
#include <QMainWindow>
#include <QStringList>

#include <functional>

class LinkMonitor;
class MainMenu;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class ScalePort;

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
    // Told after a login while uploads of this workstation have set scan
    // records aside.
    static QString refused_notice_text(int count);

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
    // The server ends the user's login session; connections go on without.
    static void end_login_session();
    // Before a new login: no user, no station.
    static void forget_user();
    void set_user_panels(const QString& station_label);
    // The user, station and login time panels as before any login.
    void clear_user_panels();
    // After a login: the notice of the rows set aside, once the window has
    // shown.
    void notice_refused_rows();
    void set_link_panel(const QString& text);
    static constexpr int panel_padding = 8;
    // Sets the text; the panel is at least `min_width` and wide enough for it.
    static void set_panel_text(QLabel* label, const QString& text, int min_width);
    // Closes every module window; false when one refused.
    bool close_children();
    QMdiSubWindow* find_child(const std::function<bool(QWidget*)>& matches) const;
    bool bring_forward_or_refuse(QMdiSubWindow* match);

    bool shown_ = false;

    // ------------------------------------------------------------- the scale
    // The scale's serial port belongs to the main window so that every
    // weighing window can use it; it is closed shortly after the last of
    // them has closed.
public:
    // The weighing windows: while one of them is open the port stays open.
    static const QStringList weighing_forms;
    // What a weighing window reports when the port cannot be opened.
    static inline const QString scale_open_failed_text = QStringLiteral("COM1口正被使用，初始化串口失敗！！！");

    ScalePort* const MSComm1 = make_scale_port();
    // One-shot, 1 second; the weighing windows start it when they close.
    QTimer* const Timer_closemm = make_timer_closemm();

    // weigher.ini of the application folder.
    void read_scale_ini();
    // Clears the latest weight and opens the port when it is closed. False,
    // with the reason in `error`, when the device cannot be opened.
    bool open_scale_port(QString* error = nullptr);
    void close_scale_port();
    // A tick of a weighing window's reading timer: moves its three readings
    // on and, once the scale has sent data, writes the weight into `edit`
    // with two decimals - the newest reading when all three agree, else 0.
    void read_stable_weight(QLineEdit* edit, QString& oldest, QString& newest, QString& middle);
    void Timer_closemmTimer();

private:
    ScalePort* make_scale_port();
    QTimer* make_timer_closemm();
    // When the window shows: a port left open is closed, the settings read.
    void scale_on_show();
};
