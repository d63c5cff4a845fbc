/*
 * Carries F2 from the keyboard to the save button and opens the dialog in its first field. The
 * constructor puts an event filter on the whole application; eventFilter lets previewed_key pick
 * out the key presses bound for this dialog's focused control and hands them to FormShortCut,
 * which for F2 ends in a queued click on BitBtn_save. Separately, is_count_zero reuses the one
 * ADOQuery1 for each check, so a call replaces the rows of the call before.
 */
#include "addbasicdlg.h"

#include "datamodule1.h"
#include "decimal.h"
#include "formparts.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

void save_by_key(QPushButton* save)
{
    if (!save || !save->isVisible() || !save->isEnabled())
        return;
    save->setFocus(Qt::OtherFocusReason);
    // An exit check gives the focus back through a queued call (a focus
    // change cannot be turned round from inside itself); this one runs after
    // it.
    QPointer<QPushButton> button(save);
    QMetaObject::invokeMethod(
        save,
        [button] {
            // The tests are repeated because handlers run since the focus change may have hidden,
            // disabled or deleted the button.
            if (button && button->hasFocus() && button->isVisible() && button->isEnabled())
                button->click();
        },
        Qt::QueuedConnection);
}

bool save_on_f2(const QKeyEvent* key, QPushButton* save)
{
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    save_by_key(save);
    // Taken even when the button is hidden or disabled, so F2 does not go on to the field.
    return true;
}

QKeyEvent* previewed_key(const QWidget* window, QObject* watched, QEvent* event)
{
    // An application filter also sees objects that are not widgets, such as the QWindow a key
    // reaches first; these tests make both casts below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(watched);
    // isAncestorOf() stays inside one window, so a dialog shown as an MDI
    // child previews the keys of its own controls as a top-level one does.
    if (widget != QApplication::focusWidget() || !(widget == window || window->isAncestorOf(widget)))
        return nullptr;
    return static_cast<QKeyEvent*>(event);
}

// Needs a non-empty list in creation order: with save then close, the walk starts after close and
// stops on coming round to save. In reverse it would start at close, which is then the stop mark,
// and look at nothing.
void focus_first_field(QWidget* window, const QList<QWidget*>& buttons)
{
    // focusWidget() remembers a setFocus() made before the window is shown, so a choice in the
    // heir's constructor counts.
    if (QWidget* chosen = window->focusWidget(); chosen && !buttons.contains(chosen))
        return;
    // The buttons are made before the heir's fields: the field after them
    // in the focus chain is the heir's first.
    for (QWidget* w = buttons.last()->nextInFocusChain(); w != buttons.first(); w = w->nextInFocusChain()) {
        if (w != window && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window)
            && !w->focusProxy() && !buttons.contains(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

Taddbasicdialog::Taddbasicdialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("addbasicdialog"));
    setWindowTitle(QStringLiteral("添加"));

    Panel2 = make_control<QFrame>(this, "Panel2");
    Panel2->setFixedHeight(59);
    BitBtn_save = make_button(Panel2, "BitBtn_save", QStringLiteral("保存(F2)"));
    BitBtn_close = make_button(Panel2, "BitBtn_close", QStringLiteral("取消(ESC)"));
    connect(BitBtn_close, &QPushButton::clicked, this, &Taddbasicdialog::BitBtn_closeClick);
    auto* buttons = new QHBoxLayout(Panel2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_save);
    buttons->addWidget(BitBtn_close);
    buttons->addStretch(1);
    // Along the bottom, above the bottom strip.
    form_layout()->insertWidget(form_layout()->indexOf(Panel6), Panel2);

    ADOQuery1 = make_control<RecordSet>(this, "ADOQuery1");

    qApp->installEventFilter(this);
}

Taddbasicdialog::~Taddbasicdialog() = default;

bool Taddbasicdialog::is_count_zero(QWidget* owner, const QString& count_sql, const QVariantList& values)
{
    ADOQuery1_link = TDataModule1::server_link();
    ADOQuery1->close();
    bool opened = false;
    if (ADOQuery1_link) {
        DbError error;
        const QSqlDatabase db = ADOQuery1_link->database(&error);
        opened = !error.is_error() && ADOQuery1->open_query(db, count_sql, values, &error);
    }
    if (!opened) {
        seam::error(owner, QStringLiteral("打開表失敗！！！"));
        return false;
    }
    if (ADOQuery1->is_empty() || ADOQuery1->field_count() == 0)
        return true;
    const QVariant first = ADOQuery1->value(0, 0);
    if (first.isNull())
        return true;
    // 0.4 truncates to 0 and answers true, 3 answers false; a value that gives no Decimal also
    // answers false, without a message.
    const std::optional<Decimal> count = Decimal::from_variant(first);
    return count && count->truncated(0).is_zero();
}

bool Taddbasicdialog::FormShortCut(const QKeyEvent* key)
{
    return save_on_f2(key, BitBtn_save);
}

void Taddbasicdialog::BitBtn_closeClick()
{
    close();
}

bool Taddbasicdialog::eventFilter(QObject* watched, QEvent* event)
{
    if (QKeyEvent* key = previewed_key(this, watched, event); key && FormShortCut(key))
        return true;
    return TdialogForm::eventFilter(watched, event);
}

void Taddbasicdialog::showEvent(QShowEvent* event)
{
    if (!first_show_done_) {
        first_show_done_ = true;
        // Comes before the base's showEvent, which runs FormShow(), so an heir can still move the
        // focus there.
        focus_first_field(this, {BitBtn_save, BitBtn_close});
    }
    TdialogForm::showEvent(event);
}
