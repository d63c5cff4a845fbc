/*
 * Shows the scale types of a settings file and edits the rate and port of the selected one. The
 * file is the source of truth: each selection, cancel and refill reads it again, and only 設置默認值
 * and 保存 write to it. types_ holds the plain names in the same order as the rows of ListBox_type,
 * so a row number leads to the name without the mark shown in the list. set_editing switches
 * between browsing and editing, and match_item guards what may be saved.
 */
#include "s_mscomm_setdlg.h"

#include "apppath.h"
#include "namedcontrol.h"
#include "weigherini.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

const QStringList Ts_mscomm_setdialog::rates{
    QStringLiteral("110"),  QStringLiteral("300"),   QStringLiteral("1200"),
    QStringLiteral("2400"), QStringLiteral("4800"),  QStringLiteral("9600"),
    QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
};
// Port numbers here must have one digit, because BitBtn_saveClick keeps just the character after
// COM: COM6 is stored as 6, but COM10 would become 1.
const QStringList Ts_mscomm_setdialog::ports{
    QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
    QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6"),
};

Ts_mscomm_setdialog::Ts_mscomm_setdialog(const QString& path)
    : TdialogForm(nullptr), path_(path.isEmpty() ? app_path(QStringLiteral("\\weigher.ini")) : path)
{
    setObjectName(form_name);
    setWindowTitle(QStringLiteral("電子稱設置"));
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QHBoxLayout(Panel1);
    auto* left = new QVBoxLayout;
    left->addWidget(make_control<QLabel>(Panel1, "Label_type", QStringLiteral("可選用電子稱")));
    ListBox_type = make_control<QListWidget>(Panel1, "ListBox_type");
    left->addWidget(ListBox_type);
    layout->addLayout(left, 1);

    GroupBox_edit = make_control<QGroupBox>(Panel1, "GroupBox_edit", QStringLiteral("可修改區域"));
    auto* grid = new QGridLayout(GroupBox_edit);
    ComboBox_rate = make_control<QComboBox>(GroupBox_edit, "ComboBox_rate");
    ComboBox_com = make_control<QComboBox>(GroupBox_edit, "ComboBox_com");
    int row = 0;
    for (auto [box, caption, items] : {std::tuple{ComboBox_rate, QStringLiteral("波特率"), rates},
                                       std::tuple{ComboBox_com, QStringLiteral("串口"), ports}}) {
        // Editable so that a value from the file can be shown even when it is not in the list;
        // setEditText has no effect on a box that is not editable.
        box->setEditable(true);
        // Otherwise Enter would add the typed text as an item, and match_item would then accept
        // it.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(items);
        box->installEventFilter(this);
        grid->addWidget(new QLabel(caption, GroupBox_edit), row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    layout->addWidget(GroupBox_edit, 1);

    BitBtn_default = make_button(this, "BitBtn_default", QStringLiteral("設置默認值"));
    BitBtn_edit = make_button(this, "BitBtn_edit", QStringLiteral("修改"));
    BitBtn_save = make_button(this, "BitBtn_save", QStringLiteral("保存"));
    BitBtn_cancel = make_button(this, "BitBtn_cancel", QStringLiteral("取消"));
    BitBtn_close = make_button(this, "BitBtn_close", QStringLiteral("關閉"));
    add_button_row({BitBtn_default, BitBtn_edit, BitBtn_save, BitBtn_cancel, BitBtn_close}, true);

    // The click reloads the values even when the row is already current; the row change also
    // covers the keyboard.
    connect(ListBox_type, &QListWidget::itemClicked, this, &Ts_mscomm_setdialog::ListBox_typeClick);
    connect(ListBox_type, &QListWidget::currentRowChanged, this, &Ts_mscomm_setdialog::ListBox_typeClick);
    connect(BitBtn_default, &QPushButton::clicked, this, &Ts_mscomm_setdialog::BitBtn_defaultClick);
    connect(BitBtn_edit, &QPushButton::clicked, this, &Ts_mscomm_setdialog::BitBtn_editClick);
    connect(BitBtn_save, &QPushButton::clicked, this, &Ts_mscomm_setdialog::BitBtn_saveClick);
    connect(BitBtn_cancel, &QPushButton::clicked, this, &Ts_mscomm_setdialog::BitBtn_cancelClick);
    connect(BitBtn_close, &QPushButton::clicked, this, &Ts_mscomm_setdialog::BitBtn1Click);

    fill_types();
    set_editing(false);
}

Ts_mscomm_setdialog::~Ts_mscomm_setdialog() = default;

void Ts_mscomm_setdialog::fill_types()
{
    types_ = read_weigher_types(path_);
    const QString current = read_weigher_current(path_);
    // Clearing and filling would fire row changes while the list is only partly built. With
    // signals blocked, the values have to be loaded by the explicit call at the end.
    const QSignalBlocker quiet(ListBox_type);
    ListBox_type->clear();
    int selected = -1;
    for (const QString& type : std::as_const(types_)) {
        // Only the first match is marked, so names that differ merely in case cannot both appear
        // as current.
        if (selected < 0 && type.compare(current, Qt::CaseInsensitive) == 0) {
            selected = ListBox_type->count();
            ListBox_type->addItem(type + current_mark);
        } else {
            ListBox_type->addItem(type);
        }
    }
    // Without a match this is -1: nothing is selected, selected_type is empty and both boxes are
    // cleared.
    ListBox_type->setCurrentRow(selected);
    show_type_values(selected_type());
}

QString Ts_mscomm_setdialog::selected_type() const
{
    const int row = ListBox_type->currentRow();
    // Read from types_ because the item's text may carry current_mark.
    return row >= 0 && row < types_.size() ? types_.at(row) : QString();
}

void Ts_mscomm_setdialog::show_type_values(const QString& type)
{
    WeigherTypeValues values;
    if (!type.isEmpty())
        values = read_weigher_type_values(path_, type);
    ComboBox_rate->setEditText(values.rate);
    // The file holds the number alone, so 3 is shown as COM3; an empty value stays empty instead
    // of showing a bare COM.
    ComboBox_com->setEditText(values.com.isEmpty() ? QString() : QStringLiteral("COM") + values.com);
}

// The list is locked while editing, so the type that 保存 writes is the one 修改 was pressed for.
void Ts_mscomm_setdialog::set_editing(bool editing)
{
    ComboBox_rate->setEnabled(editing);
    ComboBox_com->setEnabled(editing);
    BitBtn_save->setEnabled(editing);
    BitBtn_cancel->setEnabled(editing);
    BitBtn_edit->setEnabled(!editing);
    BitBtn_default->setEnabled(!editing);
    ListBox_type->setEnabled(!editing);
}

void Ts_mscomm_setdialog::ListBox_typeClick()
{
    show_type_values(selected_type());
}

void Ts_mscomm_setdialog::BitBtn_defaultClick()
{
    const QString type = selected_type();
    const QListWidgetItem* item = ListBox_type->currentItem();
    // A type already marked as current is not written again.
    if (type.isEmpty() || !item || item->text().endsWith(current_mark))
        return;
    if (!write_weigher_current(path_, type))
        return;
    weigher_settings_changed();
    // Taken before fill_types clears the list and with it the selection.
    const int row = ListBox_type->currentRow();
    fill_types();
    // The new current type stays selected even when CURRTYPE did not read
    // back as written.
    if (ListBox_type->currentRow() < 0)
        ListBox_type->setCurrentRow(row);
}

void Ts_mscomm_setdialog::BitBtn_editClick()
{
    if (selected_type().isEmpty())
        return;
    set_editing(true);
    ComboBox_rate->setFocus();
}

void Ts_mscomm_setdialog::BitBtn_saveClick()
{
    const QString type = selected_type();
    if (type.isEmpty())
        return;
    // A box the clerk left with a text of his own (a click on 保存 gets past
    // its check) is refused here.
    for (QComboBox* box : {ComboBox_rate, ComboBox_com}) {
        if (!match_item(box)) {
            box->setFocus();
            return;
        }
    }
    // match_item has already put the item's own spelling into the box, so cutting by position
    // works: " com3 " became COM3, and the character at index 3 is 3.
    const WeigherTypeValues values{ComboBox_rate->currentText().trimmed(), ComboBox_com->currentText().mid(3, 1)};
    // After a failed write editing stays on and the entered values remain in the boxes.
    if (!write_weigher_type_values(path_, type, values))
        return;
    // Only a change to the type in use concerns the rest of the program. The current type is read
    // from the file again, not taken from the mark in the list.
    if (type.compare(read_weigher_current(path_), Qt::CaseInsensitive) == 0)
        weigher_settings_changed();
    set_editing(false);
}

void Ts_mscomm_setdialog::BitBtn_cancelClick()
{
    // Reading the file again discards whatever was typed.
    show_type_values(selected_type());
    set_editing(false);
}

bool Ts_mscomm_setdialog::match_item(QComboBox* box)
{
    const QString text = box->currentText().trimmed();
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            box->setCurrentIndex(i);
            // Needed besides the index: if item i was already current, setCurrentIndex changes
            // nothing and a typed "com3" would stay as it is.
            box->setEditText(box->itemText(i));
            return true;
        }
    }
    return false;
}

bool Ts_mscomm_setdialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QComboBox*>(watched);
    // Boxes that are disabled or hidden are exempt, since a value from the file need not be in the
    // list and would hold the focus after editing has ended. The refocus is queued because the
    // focus change is still under way here.
    if (event->type() == QEvent::FocusOut && box && box->isEnabled() && box->isVisible() && !match_item(box)) {
        // The focus stays until the text is one of the items.
        QTimer::singleShot(0, box, [box] {
            // Tested again because editing may have ended or the dialog closed before the timer
            // fires.
            if (box->isEnabled() && box->isVisible())
                box->setFocus();
        });
    }
    return TdialogForm::eventFilter(watched, event);
}
