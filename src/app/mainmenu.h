#pragma once

// The main window's menus: the full menu of a logged-in user and the short
// menu shown while nobody is logged in, the commands behind their items and
// the menu rights of the user's group.
//
// One table (menu_items()) drives everything: each item's name, parent,
// caption, initial state, kind of right and command. Items are QActions
// whose objectName is the item name ("N31"); a submenu is a QMenu whose
// objectName and menuAction()'s objectName are both the item name.
//
// Every item keeps two states of its own, visible and enabled, set by the
// initial state, the rights and the heartbeat. What the user gets is that
// state, except that an item whose window does not exist in this build (its
// form is not in the form registry) or that has no command is disabled; this
// is re-evaluated whenever the full menu is shown and after the rights.
//
// The logged-out menu "關于系統" has the objectNames:
//   loggedout_menu   the menu (and its menuAction)
//   loggedout_login  登陸
//   loggedout_about  關于系統
//   loggedout_exit   退出
//
// Who may see the settings menu "軟件設置" (N990, N997, N998, N999) is a
// setting of the installation: key SETTINGS_USERS of section [MENU] in
// kestrova.ini in the application folder, user ids separated by commas
// (compared without regard to case). Missing or empty: nobody.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class MenuHost;
class QAction;
class QMenu;
class QMenuBar;
class QUrl;

struct MenuItemDef {
    enum class Initial { Hidden, Off, Shown };  // Off: shown but disabled
    enum class Right { None, Visible, Enabled };
    enum class Way {
        NoCommand,
        Submenu,
        Child,         // MDI child after may_open_child(form)
        ChildCaption,  // MDI child after may_open_child_caption(form, form_caption)
        Modal,         // run modally through the seam, then released
        Window,        // created and shown without the duplicate check (a module window in the MDI area)
        Command,       // a command of the menu or the main window (special)
    };
    enum class Special {
        None,
        ShipmentVariant,  // N322: the form follows the station type
        AreaRequired,     // N232: refused without login_area
        AdminUsers,       // N19: only groups beginning with ADMIN
        AdminGroups,      // N10: the same
        UserStationArgs,  // N80: user id, station code and 1
        TrackUrl,         // N41: the tracking web page
        LogIn,
        LogOff,
        Exit,
        Reconnect,
        Upgrade,
        MinimiseAll,
    };

    QString name;
    QString parent;  // empty for a top menu
    QString caption;
    Initial initial = Initial::Shown;
    Right right = Right::None;
    Way way = Way::NoCommand;
    QString form;  // form name (objectName) in the form registry
    int mode = 0;
    QList<int> numbers;  // further constructor arguments
    QStringList texts;
    QString form_caption;  // the caption the caption check compares
    bool server = false;   // opens only online; offline asks to reconnect
    Special special = Special::None;

    // Builders of the table's rows.
    MenuItemDef submenu() const;
    MenuItemDef child(const QString& form_name, int form_mode = 0) const;
    MenuItemDef child_caption(const QString& form_name, const QString& caption_check, int form_mode = 0) const;
    MenuItemDef modal(const QString& form_name, int form_mode = 0) const;
    MenuItemDef window(const QString& form_name, int form_mode = 0) const;
    MenuItemDef command(Special command_kind) const;
    MenuItemDef with(Special special_kind) const;
    MenuItemDef args(QList<int> values) const;
    MenuItemDef title(const QString& text) const;
    MenuItemDef needs_server() const;
};

class MainMenu : public QObject {
    Q_OBJECT
public:
    using Initial = MenuItemDef::Initial;
    using Right = MenuItemDef::Right;

    static inline const QString logged_out_menu_name = QStringLiteral("loggedout_menu");
    static inline const QString logged_out_login_name = QStringLiteral("loggedout_login");
    static inline const QString logged_out_about_name = QStringLiteral("loggedout_about");
    static inline const QString logged_out_exit_name = QStringLiteral("loggedout_exit");

    static inline const QString settings_ini_section = QStringLiteral("MENU");
    static inline const QString settings_ini_key = QStringLiteral("SETTINGS_USERS");

    static inline const QString text_rights_failed = QStringLiteral("獲取權限失敗！！！");
    static inline const QString text_no_group = QStringLiteral("無效用戶,非繫統用戶！！！");
    static inline const QString text_no_area = QStringLiteral("沒有定義區域，不能查看業績！！！");
    static inline const QString text_no_user_right = QStringLiteral("你沒有修改用戶的權限！！！");
    static inline const QString text_no_group_right = QStringLiteral("你沒有修改用戶組的權限！！！");

    // The full menu, top menus in menu-bar order, each followed by its items
    // (depth first, in menu order).
    static const QList<MenuItemDef>& menu_items();
    static const QList<MenuItemDef>& logged_out_items();
    static const MenuItemDef* find_item(const QString& name);
    // Whether a rights row for item number k shows/hides or enables/disables
    // its item.
    static Right right_of_number(int k);
    // The user ids of the installation's settings menu.
    static QStringList settings_menu_users();

    // Builds both menus; the bar shows the full menu in its initial state.
    MainMenu(QMenuBar* bar, MenuHost& host, QObject* parent = nullptr);
    ~MainMenu() override;

    void show_full_menu();
    // Also puts the full menu back into its initial state, so that the next
    // user (perhaps logged in offline, without rights applied) never keeps
    // the rights of the one before.
    void show_logged_out_menu();
    bool full_menu_shown() const { return full_shown_; }

    // An item of either menu by name (a submenu's menuAction()); nullptr when
    // there is none.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // The item's own state. Qt reports every hidden QAction as disabled, so
    // the enabled state of a hidden item (one that a right enables but
    // nothing shows, like N38) is read here. Enabled includes that its
    // window or command exists in this build.
    bool item_visible(const QString& name) const;
    bool item_enabled(const QString& name) const;

    // The rights of login_group from stagg_kestrova on the server
    // connection; false (and nothing changed) when the table is unreadable or
    // the group has no column.
    bool apply_permissions();
    // N31 on or off (the heartbeat's prepaid check).
    void set_receiving_allowed(bool allowed);
    void reset_to_initial_state();
    // Applies the items' states to the actions again, with what the form
    // registry and the station type allow now.
    void update_states();
    // Whether the item has a window or command that exists in this build.
    bool is_available(const MenuItemDef& def) const;

    // The N41 web page goes through here; tests replace it. Returns the
    // previous opener; an empty function restores QDesktopServices.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static UrlOpener install_url_opener(UrlOpener opener);

private:
    struct State {
        bool visible = true;
        bool enabled = true;
    };

    QAction* build(const MenuItemDef& def, QHash<QString, QMenu*>& menus, QList<QMenu*>& tops);
    void set_visible(const QString& name, bool visible);
    void set_enabled(const QString& name, bool enabled);
    void run(const MenuItemDef& def);
    void open_form(const MenuItemDef& def);
    void open_track_url();
    QString form_of(const MenuItemDef& def) const;

    QMenuBar* bar_;
    MenuHost& host_;
    QList<QMenu*> full_tops_;
    QList<QMenu*> logged_out_tops_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, State> states_;
    bool full_shown_ = false;
};
