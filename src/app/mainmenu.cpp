/*
 * Turns the rows of two static tables into Qt menus and carries out what a click on an item asks
 * for. The constructor makes every action once; afterwards login, logout and rights change the
 * name-keyed states_ and which top menus sit on the bar. The private setters write states_ alone,
 * and update_states() combines them with is_available() and pushes the result to the actions, so a
 * setter without that call changes nothing on screen. A click goes to run(), which checks its
 * conditions first, then calls the host or hands over to open_form(), where the form registry
 * makes the window.
 */
#include "mainmenu.h"

#include "mdihost.h"

#include "apppath.h"
#include "company.h"
#include "formregistry.h"
#include "inifile.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "menuhost.h"
#include "seam.h"
#include "usergroups.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace {

MainMenu::UrlOpener& url_opener()
{
    static MainMenu::UrlOpener opener;
    return opener;
}

bool open_url(const QUrl& url)
{
    const MainMenu::UrlOpener& opener = url_opener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

// The items whose rights row disables them instead of hiding them.
bool enabled_by_right(int k)
{
    // Works on the number after the N: 31 and 305 are greyed when denied, while 43 and 310 fall
    // outside the ranges and are hidden. An item added to the table with the Enabled kind needs
    // its number covered here, since apply_permissions() decides through this function.
    return k == 4 || (k >= 30 && k <= 39) || k == 41 || k == 42 || (k >= 301 && k <= 309) || k == 313
        || (k >= 320 && k <= 329) || k == 3201 || k == 3202;
}

const QStringList settings_items{QStringLiteral("N990"), QStringLiteral("N997"), QStringLiteral("N998"),
                                 QStringLiteral("N999")};
const QStringList main_top_menus{QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3"),
                                  QStringLiteral("N4"), QStringLiteral("N5")};

}  // namespace

// --- The table's builders ----------------------------------------------------

MenuItemDef MenuItemDef::submenu() const
{
    MenuItemDef d = *this;
    d.way = Way::Submenu;
    return d;
}

MenuItemDef MenuItemDef::child(const QString& form_name, int form_mode) const
{
    MenuItemDef d = *this;
    d.way = Way::Child;
    d.form = form_name;
    d.mode = form_mode;
    return d;
}

MenuItemDef MenuItemDef::child_caption(const QString& form_name, const QString& caption_check, int form_mode) const
{
    // child() fills in form and mode but also sets the way to Child, so the way has to be set
    // after it.
    MenuItemDef d = child(form_name, form_mode);
    d.way = Way::ChildCaption;
    d.form_caption = caption_check;
    return d;
}

MenuItemDef MenuItemDef::modal(const QString& form_name, int form_mode) const
{
    MenuItemDef d = child(form_name, form_mode);
    d.way = Way::Modal;
    return d;
}

MenuItemDef MenuItemDef::window(const QString& form_name, int form_mode) const
{
    MenuItemDef d = child(form_name, form_mode);
    d.way = Way::Window;
    return d;
}

MenuItemDef MenuItemDef::command(Special command_kind) const
{
    MenuItemDef d = *this;
    d.way = Way::Command;
    d.special = command_kind;
    return d;
}

MenuItemDef MenuItemDef::with(Special special_kind) const
{
    MenuItemDef d = *this;
    d.special = special_kind;
    return d;
}

MenuItemDef MenuItemDef::args(QList<int> values) const
{
    MenuItemDef d = *this;
    d.numbers = std::move(values);
    return d;
}

MenuItemDef MenuItemDef::title(const QString& text) const
{
    MenuItemDef d = *this;
    d.texts = QStringList{text};
    return d;
}

MenuItemDef MenuItemDef::needs_server() const
{
    MenuItemDef d = *this;
    d.server = true;
    return d;
}

// --- Static parts ------------------------------------------------------------

const MenuItemDef* MainMenu::find_item(const QString& name)
{
    for (const QList<MenuItemDef>* list : {&menu_items(), &logged_out_items()})
        for (const MenuItemDef& def : *list)
            if (def.name == name)
                return &def;
    return nullptr;
}

MainMenu::Right MainMenu::right_of_number(int k)
{
    return enabled_by_right(k) ? Right::Enabled : Right::Visible;
}

QStringList MainMenu::settings_menu_users()
{
    const IniFile ini(app_path(QStringLiteral("\\kestrova.ini")));
    QStringList users;
    // Splitting an empty text still gives one empty part, which the blank test drops. A value of
    // "a1, ,B2" gives a1 and B2.
    for (const QString& id : ini.read_string(settings_ini_section, settings_ini_key).split(QLatin1Char(','))) {
        if (!id.trimmed().isEmpty())
            users << id.trimmed();
    }
    return users;
}

MainMenu::UrlOpener MainMenu::install_url_opener(UrlOpener opener)
{
    // The old function is moved out before the slot is overwritten, so a caller can hand it back
    // later to undo the change.
    UrlOpener previous = std::move(url_opener());
    url_opener() = std::move(opener);
    return previous;
}

// --- Building ----------------------------------------------------------------

MainMenu::MainMenu(QMenuBar* bar, MenuHost& host, QObject* parent) : QObject(parent), bar_(bar), host_(host)
{
    // Both tables must be built before the states are set: update_states(), called by the reset,
    // uses the action of every row in both without a null test.
    for (const MenuItemDef& def : menu_items())
        build(def, menus_, full_tops_);
    for (const MenuItemDef& def : logged_out_items())
        build(def, menus_, logged_out_tops_);
    reset_to_initial_state();
    show_full_menu();
}

MainMenu::~MainMenu() = default;

// Makes one row's action and files it under its name. The parent is looked up among the menus made
// so far, so a row must come after its parent in the table. A top row has to be a submenu, because
// a plain item is added through its parent menu.
QAction* MainMenu::build(const MenuItemDef& def, QHash<QString, QMenu*>& menus, QList<QMenu*>& tops)
{
    QAction* action = nullptr;
    QMenu* parent_menu = def.parent.isEmpty() ? nullptr : menus.value(def.parent);
    Q_ASSERT(def.parent.isEmpty() || parent_menu);
    if (def.way == MenuItemDef::Way::Submenu) {
        // A nested menu belongs to its parent menu, a top menu to the bar. Belonging to the bar
        // does not show it: that takes show_full_menu() or show_logged_out_menu(), which add its
        // action.
        QMenu* menu = parent_menu ? parent_menu->addMenu(def.caption) : new QMenu(def.caption, bar_);
        menu->setObjectName(def.name);
        action = menu->menuAction();
        menus.insert(def.name, menu);
        if (!parent_menu)
            tops << menu;
    } else {
        action = parent_menu->addAction(def.caption);
        const MenuItemDef* item = &def;  // the tables are static
        connect(action, &QAction::triggered, this, [this, item] { run(*item); });
    }
    action->setObjectName(def.name);
    actions_.insert(def.name, action);
    return action;
}

QAction* MainMenu::item(const QString& name) const
{
    return actions_.value(name);
}

QMenu* MainMenu::menu(const QString& name) const
{
    return menus_.value(name);
}

bool MainMenu::item_visible(const QString& name) const
{
    const auto it = states_.constFind(name);
    return it != states_.cend() && it->visible;
}

bool MainMenu::item_enabled(const QString& name) const
{
    const MenuItemDef* def = find_item(name);
    const auto it = states_.constFind(name);
    return def && it != states_.cend() && it->enabled && is_available(*def);
}

// --- States ------------------------------------------------------------------

void MainMenu::show_full_menu()
{
    // removeAction() only takes the menu off the bar; the menu and its action live on and can be
    // put back.
    for (QMenu* menu : logged_out_tops_)
        bar_->removeAction(menu->menuAction());
    if (!full_shown_) {
        for (QMenu* menu : full_tops_)
            bar_->addAction(menu->menuAction());
    }
    full_shown_ = true;
    update_states();
}

void MainMenu::show_logged_out_menu()
{
    for (QMenu* menu : full_tops_)
        bar_->removeAction(menu->menuAction());
    for (QMenu* menu : logged_out_tops_) {
        bar_->removeAction(menu->menuAction());
        bar_->addAction(menu->menuAction());
    }
    full_shown_ = false;
    reset_to_initial_state();
}

void MainMenu::reset_to_initial_state()
{
    for (const QList<MenuItemDef>* list : {&menu_items(), &logged_out_items()}) {
        // Hidden gives {false, true}, Off gives {true, false} and Shown gives {true, true}. A
        // hidden item thus starts enabled, and a right that shows it is enough to make it usable,
        // provided its window exists.
        for (const MenuItemDef& def : *list)
            states_[def.name] = {def.initial != Initial::Hidden, def.initial != Initial::Off};
    }
    update_states();
}

void MainMenu::set_visible(const QString& name, bool visible)
{
    auto it = states_.find(name);
    if (it != states_.end())
        it->visible = visible;
}

void MainMenu::set_enabled(const QString& name, bool enabled)
{
    auto it = states_.find(name);
    if (it != states_.end())
        it->enabled = enabled;
}

void MainMenu::set_receiving_allowed(bool allowed)
{
    set_enabled(QStringLiteral("N31"), allowed);
    update_states();
}

QString MainMenu::form_of(const MenuItemDef& def) const
{
    if (def.special == MenuItemDef::Special::ShipmentVariant) {
        // Station types 1 and 4 get the ref1 form; other values, an empty type included, get the
        // plain one.
        const QString type = login().login_station_type.trimmed();
        return type == QLatin1String("1") || type == QLatin1String("4") ? QStringLiteral("s_shipment_ref1dialog")
                                                                         : QStringLiteral("s_shipment_refdialog");
    }
    return def.form;
}

bool MainMenu::is_available(const MenuItemDef& def) const
{
    switch (def.way) {
    case MenuItemDef::Way::NoCommand:
        return false;
    case MenuItemDef::Way::Submenu:
    case MenuItemDef::Way::Command:
        return true;
    default:
        // The resolved form is tested, not the one in the row, so the answer for N322 can change
        // with the station type.
        return form_registry::has(form_of(def), def.mode);
    }
}

void MainMenu::update_states()
{
    for (const QList<MenuItemDef>* list : {&menu_items(), &logged_out_items()}) {
        for (const MenuItemDef& def : *list) {
            QAction* action = actions_.value(def.name);
            const State state = states_.value(def.name);
            action->setVisible(state.visible);
            // The stored state is only read here: an item greyed for want of a window keeps its
            // own enabled flag and comes back at a later update once the registry has the form.
            action->setEnabled(state.enabled && is_available(def));
        }
    }
}

// --- Rights ------------------------------------------------------------------

bool MainMenu::apply_permissions()
{
    QWidget* owner = host_.host_window();
    // No value means that the read failed, and the method leaves before touching a state. A group
    // that is not found is a separate case: the five main top menus are greyed, while their
    // visibility stays as it was.
    const std::optional<GroupMenuRights> read = read_menu_rights(login().login_group);
    if (!read) {
        seam::error(owner, text_rights_failed);
        return false;
    }
    if (!read->group_found) {
        for (const QString& name : main_top_menus)
            set_enabled(name, false);
        update_states();
        seam::warning(owner, text_no_group);
        return false;
    }

    for (const MenuRight& right : read->rights) {
        // Item 31 becomes N31. A number without a row is skipped, and an item the group's rights
        // do not mention keeps the state it had, which is why the reset at logout matters for the
        // next user.
        const QString name = QLatin1Char('N') + QString::number(right.item);
        const MenuItemDef* def = find_item(name);
        if (!def)
            continue;
        if (right_of_number(right.item) == Right::Enabled)
            set_enabled(name, right.allowed);
        else
            set_visible(name, right.allowed);
    }
    const bool settings_user =
        settings_menu_users().contains(login().login_userid.trimmed(), Qt::CaseInsensitive);
    // Runs after the rights loop, so the ini list decides about these items even when a rights row
    // names them. The receiving flag below overrides the rights row of N31 in the same way.
    for (const QString& name : settings_items)
        set_visible(name, settings_user);
    set_enabled(QStringLiteral("N31"), login().receiving_allowed);
    update_states();
    return true;
}

// --- Commands ----------------------------------------------------------------

void MainMenu::run(const MenuItemDef& def)
{
    using Special = MenuItemDef::Special;
    QWidget* owner = host_.host_window();
    // The first pass only refuses: a missing area or a group not beginning with ADMIN stops here,
    // before the server test, so such a user gets the warning even when offline and is not asked
    // to reconnect.
    switch (def.special) {
    case Special::AreaRequired:
        if (login().login_area.trimmed().isEmpty()) {
            seam::warning(owner, text_no_area);
            return;
        }
        break;
    case Special::AdminUsers:
    case Special::AdminGroups:
        if (login().login_group.left(5).toUpper() != QLatin1String("ADMIN")) {
            seam::warning(owner, def.special == Special::AdminUsers ? text_no_user_right : text_no_group_right);
            return;
        }
        break;
    default:
        break;
    }
    if (def.server && !login().login_online) {
        // A reconnect finishes later; this click opens nothing either way.
        ask_reconnect(owner);
        return;
    }

    // Specials that are commands end here. The rest, such as ShipmentVariant or an AdminUsers row
    // that passed above, only adjust or guard a window and go on to open_form().
    switch (def.special) {
    case Special::TrackUrl:
        open_track_url();
        return;
    case Special::LogIn:
        host_.log_in();
        return;
    case Special::LogOff:
        host_.log_off();
        return;
    case Special::Exit:
        host_.exit_program();
        return;
    case Special::Reconnect:
        host_.reconnect();
        return;
    case Special::Upgrade:
        host_.upgrade();
        return;
    case Special::MinimiseAll:
        host_.minimise_all();
        return;
    default:
        break;
    }
    open_form(def);
}

void MainMenu::open_form(const MenuItemDef& def)
{
    const QString form = form_of(def);
    FormArgs args;
    args.mode = def.mode;
    args.texts = def.texts;
    args.numbers = def.numbers;
    // These values replace the row's own texts and numbers. They are read at the click, since the
    // static table cannot know who is logged in.
    if (def.special == MenuItemDef::Special::UserStationArgs) {
        args.texts = QStringList{login().login_userid, login().login_station_code};
        args.numbers = QList<int>{1};
    }

    switch (def.way) {
    case MenuItemDef::Way::Child:
    case MenuItemDef::Way::ChildCaption: {
        // Asked before the form is created, so a refusal leaves no window to delete.
        const bool may = def.way == MenuItemDef::Way::Child ? host_.may_open_child(form)
                                                            : host_.may_open_child_caption(form, def.form_caption);
        if (!may)
            return;
        if (QWidget* widget = form_registry::create(form, args))
            host_.add_child(widget);
        return;
    }
    case MenuItemDef::Way::Modal: {
        QWidget* widget = form_registry::create(form, args);
        if (!widget)
            return;
        // A dialog is finished when run_dialog() returns and can be released then. For another
        // widget show() returns at once, so it is made application modal and deletes itself when
        // closed.
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            seam::run_dialog(dialog);
            dialog->deleteLater();
        } else {
            widget->setAttribute(Qt::WA_DeleteOnClose);
            widget->setWindowModality(Qt::ApplicationModal);
            widget->show();
        }
        return;
    }
    case MenuItemDef::Way::Window:
        if (QWidget* widget = form_registry::create(form, args)) {
            // A module window is a child of the main window however it is
            // opened; only the duplicate check is skipped. One that placed
            // itself there when it was made stays where it is.
            if (is_mdi_form(widget)) {
                if (!widget->parentWidget())
                    host_.add_child(widget);
                return;
            }
            widget->setAttribute(Qt::WA_DeleteOnClose);
            widget->show();
        }
        return;
    default:
        return;
    }
}

// The tracking page opens in the desktop's browser, and only as a web
// address: the company row must never make the workstation open a local file
// or run a script.
void MainMenu::open_track_url()
{
    QWidget* owner = host_.host_window();
    const QString text = company().company_track_url.trimmed();
    if (text.isEmpty()) {
        seam::warning(owner, QStringLiteral("沒有設置網上查詢網址！！！"));
        return;
    }
    // StrictMode makes a malformed address invalid instead of repairing it. An address entered
    // without a scheme is refused as well, because its scheme comes back empty, and so is one
    // without a host.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty()) {
        seam::warning(owner, QStringLiteral("網上查詢網址不是 http 或 https 網址，不能打開：") + text);
        return;
    }
    if (!open_url(url))
        seam::warning(owner, QStringLiteral("無法打開網上查詢網頁：") + text);
}
