/*
 * Builds and runs an entry dialog for one customs item line. The constructor creates the widgets
 * from two tables and indexes them in fields_ (by column name) and boxes_ (by box name); the other
 * methods find them through these maps. A timer then calls finish_start, which puts in either
 * fresh defaults or the values of the list's current row. Key and focus events arrive in
 * eventFilter, which passes a field being left to field_left for checking and tidying. Saving
 * trims, checks, writes the row into the caller's list, posts it and, unless post-only, sends that
 * posted row to the server.
 */
#include "c_import_adddescrdlg.h"

#include "apppath.h"
#include "combohelpers.h"
#include "d_savedescr.h"
#include "datamodule_m.h"
#include "edithelpers.h"
#include "focuscolour.h"
#include "listonly.h"
#include "linkstate.h"
#include "localcache.h"
#include "loginvalues.h"
#include "manifest_queries.h"
#include "mycommon.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"
#include "datamodule1.h"
#include "search_basicdlg.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

// A QPointer turns null by itself when the dialog is destroyed, so code elsewhere can test it
// before use. The constructor sets it, so with two dialogs it points at the one built last.
QPointer<Tc_import_adddescrdialog> Tc_import_adddescrdialog::c_import_adddescrdialog;

namespace {

// Used twice: as the fixed height of the settings panel and as the amount the window grows or
// shrinks when the panel is shown or hidden. The two must stay equal.
const int settings_height = 172;

// One entry gives a field's widget, its label, its grid row and its key in fields_. A control name
// that begins with "combobox", in upper or lower case, makes a combo box; other names make a line
// edit.
struct FieldSpec {
    const char* control;
    const char* caption;
    // The list's column name, which is also the key in fields_, the end of the label's name and
    // the end of the matching keep box's name ("gw" goes with "CheckBox_gw"). Renaming it in one
    // place breaks the lookups in the others.
    const char* column;
    // With nullptr the edit gets no validator. The weight pattern lets "123456.78" through but
    // stops a seventh whole digit or a third decimal.
    const char* pattern;  // number edits: what may be typed
};

// The order here is the order on screen, and also the order in which the widgets are created,
// which Qt takes as the default tab order. Enter follows it through focusNextChild, so moving an
// entry changes how the user travels through the form.
const FieldSpec field_specs[] = {
    {"Edit_jobno", "運單號碼", "jobno", nullptr},
    {"Edit_item", "序    號", "item", "\\d{0,6}"},
    {"ComboBox_cocustom_type", "報關類型", "cocustom_type", nullptr},
    {"Edit_flight_no", "航班班次", "flight_no", nullptr},
    {"Edit_manino", "提單主號", "manino", nullptr},
    {"Edit_bagno", "袋 序 號", "bagno", nullptr},
    {"Edit_inoucode", "清關袋號", "inoucode", nullptr},
    {"edit_outcode", "報關條碼", "outcode", nullptr},
    {"Edit_descrno", "品名代號", "descrno", nullptr},
    {"Edit_descr", "中文品名", "descr", nullptr},
    {"Edit_descren", "英文品名", "descren", nullptr},
    {"Edit_country", "生產國別", "country", nullptr},
    {"Edit_class", "類    別", "class", nullptr},
    {"Edit_tax_way", "納稅方法", "tax_way", nullptr},
    {"edit_qan", "數    量", "qan", "\\d{0,8}(\\.\\d?)?"},
    {"combobox_unit", "單    位", "unit", nullptr},
    {"Edit_gw", "毛    重", "gw", "\\d{0,6}(\\.\\d{0,2})?"},
    {"edit_nw", "實    重", "nw", "\\d{0,6}(\\.\\d{0,2})?"},
    {"edit_price", "單    價", "price", "\\d{0,6}(\\.\\d{0,2})?"},
    {"edit_amount", "總 價 值", "amount", "\\d{0,6}(\\.\\d{0,2})?"},
    {"ComboBox_cur", "幣    別", "cur", nullptr},
    {"edit_pcs", "件    數", "pcs", "\\d{0,3}"},
    {"edit_pcs_num", "件 序 號", "pcs_num", "\\d{0,3}"},
    {"Edit_remark", "備    注", "remark", nullptr},
};

// Describes one check box. The name is both the object name and the key in boxes_ and in the
// settings file; form_default is the state used until a saved value replaces it.
struct BoxSpec {
    const char* name;
    const char* caption;
    bool form_default;
};

// In the settings file's order; "文件報關" is made apart.
const BoxSpec box_specs[] = {
    {"CheckBox_all", "自動保留", true},          {"CheckBox_flight_no", "航班班次", true},
    {"CheckBox_manino", "提單主號", true},       {"CheckBox_bagno", "袋 序 號", true},
    {"CheckBox_inoucode", "清關袋號", true},     {"CheckBox_outcode", "報關條碼", true},
    {"CheckBox_cocustom_type", "報關類型", true}, {"CheckBox_descrno", "品名代號", false},
    {"CheckBox_descr", "中文品名", false},       {"CheckBox_descren", "英文品名", false},
    {"CheckBox_country", "生產國別", false},     {"CheckBox_class", "類    別", false},
    {"CheckBox_tax_way", "納稅方法", false},     {"CheckBox_qan", "數    量", false},
    {"CheckBox_unit", "單    位", false},        {"CheckBox_gw", "毛    重", false},
    {"CheckBox_nw", "實    重", false},          {"CheckBox_price", "單    價", false},
    {"CheckBox_amount", "總 價 值", true},       {"CheckBox_cur", "幣    別", false},
    {"CheckBox_pcs", "件    數", false},         {"CheckBox_pcs_num", "件 序 號", false},
    {"CheckBox_remark", "備    注", false},      {"CheckBox_amount1", "是否核算總價值", true},
    {"CheckBox_isjobno", "是否驗證明細", true},  {"CheckBox_jobno", "比對明細", true},
};

const QString ini_setdescr = QStringLiteral("setdescr.ini");
const QString ini_cocustom = QStringLiteral("cocustom.ini");

// Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter; both
// count here.
bool is_enter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Lets callers read line edits and combo boxes alike. A null pointer or another kind of widget
// gives an empty string, because qobject_cast then yields null.
QString text_of(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

// setEditText works only on an editable combo box. ComboBox_cocustom_type is not editable, so it
// must be set by index; this function would leave it unchanged.
void set_text(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
}

// Text that does not parse counts as zero, so a blank or half-typed number never stops the caller.
// With scale 2, "12.3" becomes 12.30 and "abc" becomes 0.00.
Decimal decimal_text(const QString& text, int scale)
{
    return Decimal::parse(text.trimmed()).value_or(Decimal(0, scale)).rounded(scale);
}

}  // namespace

// Tells read_box_settings which names to look for. "文件報關" is not in the table and so is not in
// this list.
QStringList Tc_import_adddescrdialog::box_names()
{
    QStringList out;
    for (const BoxSpec& b : box_specs)
        out << QString::fromLatin1(b.name);
    return out;
}

// The order matters: the widgets must exist before the signals are connected, and the saved box
// states are applied before finish_start runs, since the first reset depends on them. The list is
// held as a plain pointer and not deleted here, so it must outlive the dialog.
Tc_import_adddescrdialog::Tc_import_adddescrdialog(int mode_, RecordSet* list, const QString& jobno, bool post_only_,
                                                   QWidget* parent)
    : Taddbasicdialog(parent), mode(mode_), post_only(post_only_), list_(list), jobno_(jobno.trimmed())
{
    setObjectName(QStringLiteral("c_import_adddescrdialog"));
    setWindowTitle(QStringLiteral("報關品名"));

    auto* column = new QVBoxLayout(Panel1);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    int row = 0;
    for (const FieldSpec& f : field_specs) {
        const QString control = QString::fromLatin1(f.control);
        QWidget* w = nullptr;
        if (control.startsWith(QLatin1String("ComboBox"), Qt::CaseInsensitive)) {
            auto* c = make_control<QComboBox>(Panel1, f.control);
            // The customs type can only be picked from its list. The other combo boxes accept
            // typed text, which field_left checks when the user moves on.
            c->setEditable(control != QLatin1String("ComboBox_cocustom_type"));
            w = c;
        } else {
            auto* e = make_control<QLineEdit>(Panel1, f.control);
            // The edit is the validator's parent, so Qt deletes the two together.
            if (f.pattern)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(f.pattern)), e));
            w = e;
        }
        fields_.insert(QString::fromLatin1(f.column), w);
        auto* label = make_control<QLabel>(Panel1, (QByteArray("Label_") + f.column).constData(), QString::fromUtf8(f.caption));
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    }
    // Shares the value column but sits one row below the last field, because row has already moved
    // past the loop's final entry.
    Label_computed = make_control<QLabel>(Panel1, "Label_computed", QStringLiteral("(核算值)"));
    Label_computed->hide();
    grid->addWidget(Label_computed, row, 1);

    ComboBox_cocustom_type = qobject_cast<QComboBox*>(fields_.value(QStringLiteral("cocustom_type")));
    ComboBox_cocustom_type->addItems({QStringLiteral("X1"), QStringLiteral("X2")});
    combobox_unit = qobject_cast<QComboBox*>(fields_.value(QStringLiteral("unit")));
    combobox_unit->addItems(customs_lines::unit_codes());
    ComboBox_cur = qobject_cast<QComboBox*>(fields_.value(QStringLiteral("cur")));
    // The line number is hidden, yet still in use: reset_line counts it up and saving writes it to
    // the list.
    fields_.value(QStringLiteral("item"))->hide();
    findChild<QLabel*>(QStringLiteral("Label_item"))->hide();
    // These are filled from the product found for the goods code. Being disabled they take no
    // typing and are passed over when Enter moves the focus, but setText from code still works.
    for (const char* disabled : {"descr", "descren", "country", "class", "tax_way"})
        fields_.value(QString::fromLatin1(disabled))->setEnabled(false);
    // Typing a value by hand ends its "computed" mark.
    for (const char* typed : {"price", "amount"})
        connect(qobject_cast<QLineEdit*>(fields_.value(QString::fromLatin1(typed))), &QLineEdit::textEdited, this,
                [this] { Label_computed->hide(); });

    // The settings panel: the keep boxes and the two options.
    Panel_set = make_control<QFrame>(Panel1, "Panel_set");
    Panel_set->setFixedHeight(settings_height);
    auto* boxes = new QGridLayout(Panel_set);
    int i = 0;
    for (const BoxSpec& b : box_specs) {
        auto* c = make_control<QCheckBox>(Panel_set, b.name, QString::fromUtf8(b.caption));
        c->setChecked(b.form_default);
        boxes_.insert(QString::fromLatin1(b.name), c);
        // Six boxes to a row: box 7 (counting from 0) lands in row 1, column 1. The 26 boxes end
        // in row 4, which leaves row 5 free for the two buttons.
        boxes->addWidget(c, i / 6, i % 6);
        ++i;
    }
    // Hidden but still in boxes_, so its state is loaded and saved with the rest.
    boxes_.value(QStringLiteral("CheckBox_jobno"))->hide();
    CheckBox_dox = make_control<QCheckBox>(Panel_set, "CheckBox_dox", QStringLiteral("文件報關"));
    CheckBox_dox->hide();
    BitBtn_saveset = make_control<QPushButton>(Panel_set, "BitBtn_saveset", QStringLiteral("保存設置"));
    BitBtn_exitset = make_control<QPushButton>(Panel_set, "BitBtn_exitset", QStringLiteral("退出設置"));
    boxes->addWidget(BitBtn_saveset, 5, 4);
    boxes->addWidget(BitBtn_exitset, 5, 5);
    column->addWidget(Panel_set);
    Panel_set->hide();

    BitBtn_set = make_control<QPushButton>(Panel2, "BitBtn_set", QStringLiteral("設置(F6)"));
    // If the base gives the panel no layout, the button stays a plain child of Panel2 without
    // being placed.
    if (auto* l = Panel2->layout())
        l->addWidget(BitBtn_set);

    connect(BitBtn_save, &QPushButton::clicked, this, &Tc_import_adddescrdialog::BitBtn_saveClick);
    connect(BitBtn_set, &QPushButton::clicked, this, [this] { show_settings(true); });
    connect(BitBtn_exitset, &QPushButton::clicked, this, [this] { show_settings(false); });
    connect(BitBtn_saveset, &QPushButton::clicked, this, [this] {
        QMap<QString, bool> values;
        for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it)
            values.insert(it.key(), it.value()->isChecked());
        // This box is not in boxes_, so the loop above misses it and it has to be added by hand.
        values.insert(QStringLiteral("CheckBox_dox"), CheckBox_dox->isChecked());
        // Errors are not the user's concern here.
        customs_lines::write_box_settings(app_path_for_write(ini_setdescr), values);
        show_settings(false);
    });
    // "自動保留" by a click sets every other box, "文件報關" included.
    connect(boxes_.value(QStringLiteral("CheckBox_all")), &QCheckBox::clicked, this, [this](bool on) {
        // setChecked raises toggled but not clicked, so ticking the others from here cannot start
        // this handler again.
        for (QCheckBox* c : std::as_const(boxes_))
            if (c->objectName() != QLatin1String("CheckBox_all"))
                c->setChecked(on);
        // If this changes the state it raises toggled, which runs dox_toggled: the defaults file
        // is read and the line is reset at once.
        CheckBox_dox->setChecked(on);
    });
    // Connected to toggled, not clicked, so that a change made from code counts as well. The
    // hidden box depends on that.
    connect(CheckBox_dox, &QCheckBox::toggled, this, &Tc_import_adddescrdialog::dox_toggled);

    // Start: the number given is fixed; the boxes as saved.
    if (!jobno_.isEmpty()) {
        edit("Edit_jobno")->setText(jobno_);
        edit("Edit_jobno")->setEnabled(false);
    }
    // Values found here replace the form defaults given to the boxes above.
    const QMap<QString, bool> saved = customs_lines::read_box_settings(app_path(ini_setdescr), box_names());
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        set_box(it.key(), it.value());

    QStringList currencies;
    if (TDataModule_m* m = TDataModule_m::instance()) {
        RecordSet* cur = &m->ADOQuery_cur13;
        if (!cur->is_active())
            open_local_cache(cur, QStringLiteral("[currency]"));
        // Tested again because opening the cache may have failed. The currency list then stays
        // empty and the built-in one is used below.
        if (cur->is_active())
            for (int r = 0; r < cur->record_count(); ++r) {
                const QString code = cur->value(r, QStringLiteral("cu_no")).toString().trimmed();
                // Blank and repeated codes are left out; the first occurrence keeps its place, so
                // the combo box follows the order of the cached table.
                if (!code.isEmpty() && !currencies.contains(code))
                    currencies << code;
            }
    }
    if (currencies.isEmpty())
        currencies = customs_lines::default_currencies();
    ComboBox_cur->addItems(currencies);

    // The form's own values, which a ticked keep box keeps at the first reset.
    edit("edit_qan")->setText(QStringLiteral("1.0"));
    for (const char* f : {"Edit_gw", "edit_nw", "edit_price", "edit_amount"})
        edit(f)->setText(QStringLiteral("0.00"));
    edit("edit_pcs")->setText(QStringLiteral("1"));
    edit("edit_pcs_num")->setText(QStringLiteral("0"));
    combobox_unit->setCurrentText(QStringLiteral("PCE"));
    ComboBox_cur->setCurrentText(QStringLiteral("USD"));
    // Index 1 is "X2", the same type that reset_line falls back to.
    ComboBox_cocustom_type->setCurrentIndex(1);

    // With this as the context object, Qt drops the call if the dialog is destroyed within the 300
    // ms.
    QTimer::singleShot(300, this, &Tc_import_adddescrdialog::finish_start);
    c_import_adddescrdialog = this;
}

// Defined here and not in the header because savedescr_ is a unique_ptr to a type only declared
// there; deleting it needs the full definition included in this file.
Tc_import_adddescrdialog::~Tc_import_adddescrdialog() = default;

Tc_import_adddescrdialog* Tc_import_adddescrdialog::create_for_list(int mode, RecordSet* list, const QString& jobno,
                                                                     bool post_only, QWidget* parent)
{
    return new Tc_import_adddescrdialog(mode, list, jobno, post_only, parent);
}

// The search is by exact object name, and upper and lower case differ between fields: "Edit_gw"
// but "edit_nw". A wrong name gives null, and the callers use the result without testing it.
QLineEdit* Tc_import_adddescrdialog::edit(const char* name)
{
    return findChild<QLineEdit*>(QString::fromLatin1(name));
}

// Names not in boxes_ are ignored, because QMap::value returns null for a missing key.
void Tc_import_adddescrdialog::set_box(const QString& name, bool on)
{
    if (QCheckBox* c = boxes_.value(name))
        c->setChecked(on);
}

// An unknown name reads as unticked, which in reset_line means that the field is cleared.
bool Tc_import_adddescrdialog::box(const QString& name) const
{
    QCheckBox* c = boxes_.value(name);
    return c && c->isChecked();
}

void Tc_import_adddescrdialog::FormShow()
{
    Taddbasicdialog::FormShow();
    // Decided at each showing, after the base has done its own work: only stations of type "2" get
    // the settings button.
    BitBtn_set->setVisible(login().login_station_type == QLatin1String("2"));
}

void Tc_import_adddescrdialog::finish_start()
{
    // Adding needs just a reset, which numbers the line and fills in the defaults. Changing loads
    // the existing row instead, and does not reset, since that would overwrite it.
    if (mode == mode_add) {
        reset_line();
        if (edit("Edit_jobno")->isEnabled())
            focus_field(edit("Edit_jobno"));
        started_ = true;
        return;
    }
    if (list_ && list_->is_active()) {
        // The customs type is a combo box, so the cast gives null and the loop passes over it; the
        // limit applies to line edits only.
        for (const char* c : {"cocustom_type", "flight_no", "manino", "bagno", "outcode", "inoucode", "descrno",
                              "descr", "descren", "class", "tax_way", "country", "remark"})
            if (auto* e = qobject_cast<QLineEdit*>(fields_.value(QString::fromLatin1(c))))
                limit_to_column(e, list_, QString::fromLatin1(c));
    }
    fill_from_list();
    focus_field(ComboBox_cocustom_type);
    started_ = true;
}

// Copies the list's current row into the fields, using each key of fields_ as a column name. With
// no active list or no rows the form keeps what it has.
void Tc_import_adddescrdialog::fill_from_list()
{
    if (!list_ || !list_->is_active() || list_->is_empty())
        return;
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        const QVariant v = list_->field(it.key());
        QString text = v.toString();
        // Decimals are written with a fixed number of places: a quantity of 3 shows as "3.0", a
        // weight of 12.3 as "12.30".
        if (v.metaType() == QMetaType::fromType<Decimal>())
            text = v.value<Decimal>().to_string(it.key() == QLatin1String("qan") ? 1 : 2);
        if (it.key() == QLatin1String("pcs_num") && text.trimmed().isEmpty())
            text = QStringLiteral("1");
        // A stored type that is neither "X1" nor "X2" gives index -1, which empties the combo box.
        // Saving then refuses the line until the user picks a type.
        if (it.key() == QLatin1String("cocustom_type"))
            ComboBox_cocustom_type->setCurrentIndex(ComboBox_cocustom_type->findText(text.trimmed()));
        else
            set_text(it.value(), text);
    }
}

// Prepares the form for the next line. Runs at the start of adding, after each line added, and
// when "文件報關" is switched on with readable defaults.
void Tc_import_adddescrdialog::reset_line()
{
    Label_computed->hide();
    if (list_ && list_->is_active()) {
        const QString item = edit("Edit_item")->text().trimmed();
        // The first reset counts from the list, later ones from the number in the field. With 4
        // rows in the list the first line gets 5, and the one after it 6.
        edit("Edit_item")->setText(QString::number(item.isEmpty() ? list_->record_count() + 1 : item.toInt() + 1));
    }
    // These five identify the shipment and have no default value: an unticked keep box just
    // empties them. They are handled before the branch below because the "文件報關" defaults do not
    // cover them.
    for (const char* f : {"flight_no", "manino", "bagno", "inoucode", "outcode"})
        if (!box(QStringLiteral("CheckBox_") + QString::fromLatin1(f)))
            set_text(fields_.value(QString::fromLatin1(f)), QString());
    // Both flags are needed. The box can be ticked although its file could not be read, and then
    // the ordinary defaults apply.
    if (CheckBox_dox->isChecked() && dox_ready_) {
        apply_dox();
    } else {
        // Writes the given default only if the field's keep box is unticked; a ticked box leaves
        // the present text alone.
        auto keep = [&](const char* f, const QString& otherwise) {
            if (!box(QStringLiteral("CheckBox_") + QString::fromLatin1(f)))
                set_text(fields_.value(QString::fromLatin1(f)), otherwise);
        };
        // A kept type is still replaced when it is empty, because a line without a type cannot be
        // saved. The currency gets the same treatment further down.
        if (!box(QStringLiteral("CheckBox_cocustom_type")) || ComboBox_cocustom_type->currentText().isEmpty())
            ComboBox_cocustom_type->setCurrentIndex(ComboBox_cocustom_type->findText(QStringLiteral("X2")));
        for (const char* f : {"descrno", "descr", "descren", "country", "class", "tax_way"})
            keep(f, QString());
        keep("qan", QStringLiteral("1.0"));
        keep("unit", QStringLiteral("PCE"));
        for (const char* f : {"gw", "nw", "price", "amount"})
            keep(f, QStringLiteral("0.00"));
        keep("cur", QStringLiteral("USD"));
        if (ComboBox_cur->currentText().trimmed().isEmpty())
            ComboBox_cur->setEditText(QStringLiteral("USD"));
        keep("pcs", QStringLiteral("1"));
        keep("pcs_num", QStringLiteral("0"));
    }
    if (!box(QStringLiteral("CheckBox_remark")))
        set_text(fields_.value(QStringLiteral("remark")), QString());
    // When the waybill number was given by the caller its field is disabled, and the focus stays
    // where it is.
    if (edit("Edit_jobno")->isEnabled())
        focus_field(edit("Edit_jobno"));
}

// Overwrites the goods fields whatever their keep boxes say. The waybill number, flight, main
// number, bag and barcode fields and the remark are not touched.
void Tc_import_adddescrdialog::apply_dox()
{
    ComboBox_cocustom_type->setCurrentIndex(ComboBox_cocustom_type->findText(QStringLiteral("X1")));
    set_text(fields_.value(QStringLiteral("descrno")), dox_.descrno);
    set_text(fields_.value(QStringLiteral("descr")), dox_.descr);
    set_text(fields_.value(QStringLiteral("descren")), dox_.descren);
    set_text(fields_.value(QStringLiteral("country")), dox_.country);
    set_text(fields_.value(QStringLiteral("class")), dox_.class_);
    set_text(fields_.value(QStringLiteral("tax_way")), dox_.tax_way);
    // Formatted as in fill_from_list: one decimal for the quantity, two for weights and money.
    set_text(fields_.value(QStringLiteral("qan")), dox_.qan.to_string(1));
    set_text(fields_.value(QStringLiteral("unit")), dox_.unit);
    set_text(fields_.value(QStringLiteral("gw")), dox_.gw.to_string(2));
    set_text(fields_.value(QStringLiteral("nw")), dox_.nw.to_string(2));
    set_text(fields_.value(QStringLiteral("price")), dox_.price.to_string(2));
    set_text(fields_.value(QStringLiteral("amount")), dox_.amount.to_string(2));
    set_text(fields_.value(QStringLiteral("cur")), dox_.cur);
    set_text(fields_.value(QStringLiteral("pcs")), QString::number(dox_.pcs));
    set_text(fields_.value(QStringLiteral("pcs_num")), dox_.pcs_num);
}

// Switching off changes no field; the next reset simply goes back to the ordinary defaults,
// because reset_line tests the box itself.
void Tc_import_adddescrdialog::dox_toggled(bool on)
{
    if (!on)
        return;
    // Cleared before reading, so that after a failed read the values from an earlier success are
    // not used. The box itself stays ticked.
    dox_ready_ = false;
    switch (customs_lines::read_dox_defaults(app_path(ini_cocustom), &dox_)) {
    case customs_lines::DoxProblem::no_file:
        seam::warning(this, QStringLiteral("默認參數文件不存在！！！"));
        return;
    case customs_lines::DoxProblem::bad_value:
        seam::warning(this, QStringLiteral("無法獲取默認參數！！！"));
        return;
    case customs_lines::DoxProblem::none:
        break;
    }
    dox_ready_ = true;
    reset_line();
}

void Tc_import_adddescrdialog::show_settings(bool show)
{
    // Without this test a second F6 would add the panel's height to the window again, as the
    // resize below is relative. A window 600 high goes to 772 and back to 600.
    if (show == Panel_set->isVisible())
        return;
    Panel_set->setVisible(show);
    resize(width(), height() + (show ? settings_height : -settings_height));
    BitBtn_set->setEnabled(!show);
}

// The base has first claim on the key. True means that the key has been dealt with.
bool Tc_import_adddescrdialog::FormShortCut(const QKeyEvent* key)
{
    if (Taddbasicdialog::FormShortCut(key))
        return true;
    if (key->key() == Qt::Key_F6 && key->modifiers() == Qt::NoModifier) {
        show_settings(true);
        return true;
    }
    return false;
}

// The base watches the whole application (its key preview), so every
// field's events come here once without a filter of the field's own.
bool Tc_import_adddescrdialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    // Events of other widgets, such as the buttons and check boxes, go straight to the base at the
    // end.
    if (w && fields_.values().contains(w)) {
        if (event->type() == QEvent::FocusOut) {
            auto* fe = static_cast<QFocusEvent*>(event);
            // A message box or the lookup is no leaving.
            if (fe->reason() != Qt::PopupFocusReason && fe->reason() != Qt::ActiveWindowFocusReason)
                field_left(w);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (is_enter(key)) {
                // Enter is swallowed while the waybill number is blank, which holds the user in
                // this field.
                if (w == fields_.value(QStringLiteral("jobno")) && text_of(w).trimmed().isEmpty())
                    return true;
                // Must run before the focus moves on, so that the price and value are in place
                // when the user reaches them. It parses the weight itself and does not need the
                // tidying done on leaving.
                if (w == fields_.value(QStringLiteral("gw")) && box(QStringLiteral("CheckBox_amount1")))
                    compute_value();
                if (w == fields_.value(QStringLiteral("remark"))) {
                    BitBtn_save->setFocus(Qt::TabFocusReason);
                    return true;
                }
                // Returning true afterwards keeps Enter from reaching the dialog, where it would
                // press the default button.
                focusNextChild();
                return true;
            }
            // F4 opens the product lookup with this dialog's caller code. deleteLater frees it
            // once control is back in the event loop, and the focus then returns to the goods
            // code.
            if (key->key() == Qt::Key_F4 && w == fields_.value(QStringLiteral("descrno"))) {
                auto* lookup = new Tsearch_basicdialog(11, product_caller_code);
                seam::run_dialog(lookup);
                lookup->deleteLater();
                focus_field(w);
                return true;
            }
            // Up goes to the previous field. In a combo box with its list open it must move within
            // the list instead, and Alt+Up is left to the control.
            if (key->key() == Qt::Key_Up && !(key->modifiers() & Qt::AltModifier)) {
                auto* combo = qobject_cast<QComboBox*>(w);
                if (!combo || !combo->view()->isVisible()) {
                    focusPreviousChild();
                    return true;
                }
            }
        }
    }
    return Taddbasicdialog::eventFilter(watched, event);
}

// True means that the field may be left. Only a definite "not found", followed by the user
// declining to go on, holds the focus; a missing link, offline work or a failed query all let the
// number pass.
bool Tc_import_adddescrdialog::jobno_left()
{
    QLineEdit* e = edit("Edit_jobno");
    const QString number = e->text().trimmed();
    // A number fixed by the caller is not checked, nor is a blank one; saving refuses the blank
    // one later.
    if (number.isEmpty() || !e->isEnabled() || !box(QStringLiteral("CheckBox_isjobno")))
        return true;
    ServerLink* link = TDataModule1::server_link();
    if (!link || !login().login_online.load())
        return true;
    RecordSet waybill;
    if (!manifest_query::read_waybill(this, &waybill, link->database(), number))
        return true;
    if (waybill.record_count() > 0)
        return true;
    if (seam::ask(this, QStringLiteral("提單不存在，是否斷續？")) == seam::Yes)
        return true;
    e->selectAll();
    take_focus_back(e);
    return false;
}

// A failed rule is not final: the user may confirm the value. "No" is the preselected answer, so a
// hasty Enter goes back to the field.
bool Tc_import_adddescrdialog::format_left(QLineEdit* e, const QString& rule, const QString& question)
{
    if (check_edit_format_rule(rule, e))
        return true;
    if (seam::ask(this, question, seam::Yes | seam::No, seam::No) == seam::Yes)
        return true;
    take_focus_back(e);
    return false;
}

// Finds the field's column and applies that column's check or tidying. Results of the checks are
// not needed here, because they take the focus back themselves.
void Tc_import_adddescrdialog::field_left(QWidget* field)
{
    const QString column = fields_.key(field);
    auto* e = qobject_cast<QLineEdit*>(field);
    if (column == QLatin1String("jobno")) {
        jobno_left();
    } else if (column == QLatin1String("flight_no")) {
        format_left(e, QStringLiteral("FLIGHT_NO"), QStringLiteral("航班班次非法，是否繼續？"));
    } else if (column == QLatin1String("manino")) {
        format_left(e, QStringLiteral("FLIGHT_MANINO"), QStringLiteral("提單主號非法，是否繼續？"));
    } else if (column == QLatin1String("inoucode")) {
        // On this network the bag number is only trimmed and put in upper case; elsewhere it has
        // to match the format rule or be confirmed.
        if (login().login_network.compare(QLatin1String("zjk"), Qt::CaseInsensitive) == 0)
            e->setText(e->text().trimmed().toUpper());
        else
            format_left(e, QStringLiteral("INOUCODE"), QStringLiteral("清關袋號非法，是否繼續？"));
    } else if (column == QLatin1String("bagno")) {
        e->setText(e->text().trimmed().toUpper());
    } else if (column == QLatin1String("descrno")) {
        goods_code_left();
    } else if (column == QLatin1String("unit") || column == QLatin1String("cur")) {
        auto* c = qobject_cast<QComboBox*>(field);
        c->setEditText(c->currentText().trimmed().toUpper());
        // A text without a match in the list is replaced by the default. "pce " becomes "PCE" and
        // is then looked up, while an unknown unit turns into "PCE" and an unknown currency into
        // "USD".
        if (!match_combo_item(c))
            c->setEditText(column == QLatin1String("unit") ? QStringLiteral("PCE") : QStringLiteral("USD"));
    } else if (column == QLatin1String("qan")) {
        e->setText(decimal_text(e->text(), 1).to_string(1));
    } else if (column == QLatin1String("gw") || column == QLatin1String("nw") || column == QLatin1String("price")
               || column == QLatin1String("amount")) {
        // A blank becomes "0.00" and "5" becomes "5.00". setText does not raise textEdited, so
        // tidying a computed price keeps its "(核算值)" mark.
        e->setText(decimal_text(e->text(), 2).to_string(2));
        // The net weight follows the gross weight each time this field is left, so a different net
        // weight has to be typed afterwards.
        if (column == QLatin1String("gw"))
            edit("edit_nw")->setText(e->text());
    }
}

// Replaces all the goods fields together, so that none is left over from an earlier product. A
// blank price becomes "0.00".
void Tc_import_adddescrdialog::take_product(const QString& code, const QString& name, const QString& name_en,
                                            const QString& class_, const QString& tax_way, const QString& country,
                                            const QString& unit, const QString& price)
{
    set_text(fields_.value(QStringLiteral("descrno")), code);
    set_text(fields_.value(QStringLiteral("descr")), name);
    set_text(fields_.value(QStringLiteral("descren")), name_en);
    set_text(fields_.value(QStringLiteral("class")), class_);
    set_text(fields_.value(QStringLiteral("tax_way")), tax_way);
    set_text(fields_.value(QStringLiteral("country")), country);
    set_text(fields_.value(QStringLiteral("unit")), unit);
    set_text(fields_.value(QStringLiteral("price")), decimal_text(price, 2).to_string(2));
}

// Runs each time the goods code is left, even unchanged, so the price is set again too. The cached
// table is opened on first need and stays open in the data module.
void Tc_import_adddescrdialog::goods_code_left()
{
    const QString code = text_of(fields_.value(QStringLiteral("descrno"))).trimmed();
    RecordSet* products = nullptr;
    if (TDataModule_m* m = TDataModule_m::instance()) {
        products = &m->ADOQuery_product11;
        if (!products->is_active())
            open_local_cache(products, QStringLiteral("product"));
    }
    if (!code.isEmpty() && products && products->is_active()) {
        for (int r = 0; r < products->record_count(); ++r) {
            auto v = [&](const char* f) { return products->value(r, QString::fromLatin1(f)).toString().trimmed(); };
            // The user may type the code or either name; whichever matches, the field ends up
            // holding the product's code.
            if (v("stano").compare(code, Qt::CaseInsensitive) == 0 || v("station").compare(code, Qt::CaseInsensitive) == 0
                || v("inv_en").compare(code, Qt::CaseInsensitive) == 0) {
                const std::optional<Decimal> price = Decimal::from_variant(products->value(r, QStringLiteral("price")));
                take_product(v("stano"), v("station"), v("inv_en"), v("class"), v("tax_way"), v("country"), v("unit"),
                             price ? price->to_string(2) : QString());
                return;
            }
        }
    }
    // An unknown code is allowed: it stays as typed, the names and customs details are cleared,
    // the price becomes "0.00" and the unit is left as it was.
    take_product(code, QString(), QString(), QString(), QString(), QString(), text_of(combobox_unit), QString());
    if (code.isEmpty())
        set_text(fields_.value(QStringLiteral("descrno")), QString());
}

void Tc_import_adddescrdialog::compute_value()
{
    const Decimal gw = decimal_text(edit("Edit_gw")->text(), 2);
    const Decimal qan = decimal_text(edit("edit_qan")->text(), 1);
    // The result is empty if the quantity is not above zero or the values do not fit. Both inputs
    // are rounded first, to the places shown on the form.
    const std::optional<customs_lines::ComputedValue> v = customs_lines::compute_value(gw, qan);
    if (!v) {
        // Nothing made up: the values stay as the user gave them.
        seam::warning(this, qan.sign() <= 0 ? QStringLiteral("數量為0，無法核算單價及總價值！！！")
                                            : QStringLiteral("核算值超出範圍，無法核算單價及總價值！！！"));
        return;
    }
    edit("edit_price")->setText(v->price.to_string(2));
    edit("edit_amount")->setText(v->amount.to_string(2));
    Label_computed->show();
}

// Returns true when the check passed. Since the save chains these calls with ||, the first failure
// ends the chain and the user sees one message at a time. A disabled field is reported but gets no
// focus.
bool Tc_import_adddescrdialog::require(QWidget* field, bool failed, const QString& text)
{
    if (!failed)
        return true;
    seam::warning(this, text);
    if (field && field->isEnabled())
        focus_field(field);
    return false;
}

void Tc_import_adddescrdialog::BitBtn_saveClick()
{
    // Trimming comes first because the emptiness checks, the comparison with the last line and the
    // stored values all read these texts again.
    for (const char* f : {"jobno", "cocustom_type", "bagno", "flight_no", "manino", "outcode", "inoucode", "descrno",
                          "descr", "descren", "class", "tax_way", "country", "unit", "cur", "remark"}) {
        QWidget* w = fields_.value(QString::fromLatin1(f));
        if (w != ComboBox_cocustom_type)
            set_text(w, text_of(w).trimmed());
    }
    auto empty = [&](const char* f) { return text_of(fields_.value(QString::fromLatin1(f))).isEmpty(); };
    auto field = [&](const char* f) { return fields_.value(QString::fromLatin1(f)); };
    // The order of the checks decides which problem is reported first. The weight is tested as a
    // rounded number, so blank and "0.00" are both refused.
    if (!require(field("jobno"), empty("jobno"), QStringLiteral("提單號碼不能為空！！！"))
        || !require(field("cocustom_type"), empty("cocustom_type"), QStringLiteral("報關類型不能為空！！！"))
        || !require(field("flight_no"), empty("flight_no"), QStringLiteral("航班班次不能為空！！！"))
        || !require(field("manino"), empty("manino"), QStringLiteral("提單主號不能為空！！！"))
        || !require(field("inoucode"), empty("inoucode"), QStringLiteral("清關袋號不能為空！！！"))
        || !require(field("descrno"), empty("descrno"), QStringLiteral("品名代號不能為空！！！"))
        || !require(field("unit"), empty("unit"), QStringLiteral("單位不能為空！！！"))
        || !require(field("gw"), decimal_text(text_of(field("gw")), 2).sign() <= 0, QStringLiteral("毛重不能為0！！！")))
        return;
    const QString number = text_of(field("jobno"));
    // A blank piece number counts as "0", both in the comparison below and in the stored row.
    const QString piece = text_of(field("pcs_num")).trimmed().isEmpty() ? QStringLiteral("0")
                                                                        : text_of(field("pcs_num")).trimmed();
    const QString descren = text_of(field("descren"));
    // Compares with the last line added in this dialog only, not with the whole list. Saving piece
    // "0" twice under one waybill is refused if the English name is the same too, but passes if
    // that name differs. A null last_jobno_ means that nothing has been added yet.
    if (mode == mode_add && !last_jobno_.isNull() && number.compare(last_jobno_, Qt::CaseInsensitive) == 0
        && piece == last_pcs_num_ && descren == last_descren_) {
        require(field("pcs_num"), true, QStringLiteral("此件序號已保存，請重新輸入件序號！！！"));
        return;
    }
    if (!list_ || !list_->is_active())
        return;
    if (mode == mode_add) {
        list_->append();
        list_->set_field(QStringLiteral("idnum"), int(customs_lines::added));
        // A new line has no id or row version yet; both stay 0 until write_to_server fills them
        // in.
        list_->set_field(QStringLiteral("id"), 0);
        list_->set_field(QStringLiteral("row_version"), 0);
    } else {
        if (list_->is_empty() || !list_->edit())
            return;
        // A line still marked as added keeps that mark when it is changed. Marking it as changed
        // would make write_to_server ask for a change instead of an addition.
        if (list_->field(QStringLiteral("idnum")).toInt() != customs_lines::added)
            list_->set_field(QStringLiteral("idnum"), int(customs_lines::changed));
    }
    const QString item = text_of(field("item")).trimmed();
    list_->set_field(QStringLiteral("item"), item.isEmpty() ? 1 : item.toInt());
    for (const char* f : {"jobno", "cocustom_type", "flight_no", "manino", "bagno", "outcode", "inoucode", "descrno",
                          "descr", "descren", "class", "tax_way", "country", "unit", "cur", "remark"})
        list_->set_field(QString::fromLatin1(f), text_of(field(f)));
    list_->set_field(QStringLiteral("qan"), QVariant::fromValue(decimal_text(text_of(field("qan")), 2)));
    for (const char* f : {"gw", "nw", "price", "amount"})
        list_->set_field(QString::fromLatin1(f), QVariant::fromValue(decimal_text(text_of(field(f)), 2)));
    const QString pcs = text_of(field("pcs")).trimmed();
    list_->set_field(QStringLiteral("pcs"), pcs.isEmpty() ? 1 : pcs.toInt());
    list_->set_field(QStringLiteral("pcs_num"), piece);
    DbError error;
    if (!list_->post(&error)) {
        // Gives up the pending row, so that it is not left half-edited when the user presses save
        // again.
        list_->cancel();
        seam::warning(this, QStringLiteral("無法保存此明細，請重新保存！！！"));
        return;
    }
    // If the server refuses the line the dialog stays open with the entered values, and the line
    // is not remembered as the last one added.
    if (!post_only && !write_to_server())
        return;
    if (mode == mode_add) {
        // Remembered before the reset, which may clear these fields. Changing ends with accept
        // below instead, as there is no next line.
        last_jobno_ = number;
        last_pcs_num_ = piece;
        last_descren_ = descren;
        reset_line();
        return;
    }
    accept();
}

// Sends the list's current row, so it must be called after the post. True means that the save may
// go on; false means that the user has been told and the dialog should stay open.
bool Tc_import_adddescrdialog::write_to_server()
{
    // Created at the first save and used again for each later line of this dialog.
    if (!savedescr_)
        savedescr_ = std::make_unique<Tsavedescr>();
    Tsavedescr& s = *savedescr_;
    s.take_line(*list_);
    // The mark in the row chooses the operation: added lines are inserted, all others are sent as
    // changes.
    s.isstatus = s.idnum == customs_lines::added ? Tsavedescr::status_add : Tsavedescr::status_change;
    s.operator_ = login().login_userid;
    s.loc_code = login().login_station_code;
    DbError error;
    if (!s.run(&error)) {
        // After a lost link it goes on as after a save; the line stays marked.
        if (!handle_db_error(this, error.text))
            return true;
        seam::warning(this, QStringLiteral("無法保存此明細，請重新保存！！！"));
        return false;
    }
    const int answer = s.last_return_value();
    // The command itself ran, but the server can still turn the line down. The answer separates a
    // row changed or deleted elsewhere from the remaining refusals, which get the message about
    // duplicate goods names and piece numbers.
    if (answer != Tsavedescr::done) {
        seam::warning(this, answer == Tsavedescr::changed_elsewhere || answer == Tsavedescr::gone
                                ? QStringLiteral("此明細已被其他工作站修改或刪除，請重新打開明細後再修改！！！")
                                : QStringLiteral("部分數據未保存，原因以下兩點:\r1、當前提單號碼的件序號中，品名重復,請修改品名.\r"
                                                 "2、當前提單號碼在不同清關條碼，件序號應不同，請修改件序號."));
        return false;
    }
    // A second edit and post of the same row brings back the id and row version and clears the
    // mark, so that a later change goes out with the current values. These steps are skipped after
    // a refusal, which leaves the mark in place.
    list_->edit();
    list_->set_field(QStringLiteral("idnum"), int(customs_lines::stored));
    list_->set_field(QStringLiteral("id"), s.id);
    list_->set_field(QStringLiteral("row_version"), s.row_version);
    list_->post();
    return true;
}
