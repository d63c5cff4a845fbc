/*
 * Gives a module window its toolbar and an empty header panel, and switches its buttons by the
 * cached rights. FormShow() starts a timer, and its handler stops it, applies the rights and
 * resets the input method. The rights rows are loaded once and kept open, so later calls of
 * apply_button_rights() work on the same rows.
 */
#include "toolcommonfrm.h"

#include "bitbtn.h"
#include "formparts.h"
#include "localcache.h"
#include "namedcontrol.h"
#include "recordset.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

TtoolcommonForm::TtoolcommonForm(QWidget* parent) : TcommonForm(parent)
{
    setObjectName(QStringLiteral("toolcommonForm"));
    setWindowTitle(QStringLiteral("帶工具條"));

    Panel5 = make_control<QFrame>(this, "Panel5");
    Panel5->setAutoFillBackground(true);
    // A changed copy of the palette is set back, which gives the toolbar the light shade of the
    // current colours. It shows only because the panel fills its own background.
    QPalette toolbar = Panel5->palette();
    toolbar.setColor(QPalette::Window, toolbar.color(QPalette::Light));
    Panel5->setPalette(toolbar);
    toolbar_layout_ = make_toolbar(Panel5, 2);
    BitBtn_add = make_button<TBitBtn>(Panel5, "BitBtn_add", QStringLiteral("新增"));
    BitBtn_save = make_button<TBitBtn>(Panel5, "BitBtn_save", QStringLiteral("保存"));
    BitBtn_edit = make_button<TBitBtn>(Panel5, "BitBtn_edit", QStringLiteral("修改"));
    BitBtn_delete = make_button<TBitBtn>(Panel5, "BitBtn_delete", QStringLiteral("刪除"));
    BitBtn_print = make_button<TBitBtn>(Panel5, "BitBtn_print", QStringLiteral("打印"));
    BitBtn_excel = make_button<TBitBtn>(Panel5, "BitBtn_excel", QStringLiteral("EXCEL"));
    BitBtn_close = make_button<TBitBtn>(Panel5, "BitBtn_close", QStringLiteral("關閉"));
    // Children come in the order they were made, so the make_button() calls above set the order on
    // screen.
    for (TBitBtn* b : Panel5->findChildren<TBitBtn*>(Qt::FindDirectChildrenOnly))
        toolbar_layout_->addWidget(b);
    toolbar_layout_->addStretch(1);
    connect(BitBtn_close, &QPushButton::clicked, this, &TtoolcommonForm::BitBtn_closeClick);

    Panel1 = make_control<QFrame>(this, "Panel1");
    form_layout()->addWidget(Panel5);
    form_layout()->addWidget(Panel1);

    Timer_stagg_control = make_timer(this, "Timer_stagg_control", rights_delay_ms);
    // Calls the virtual handler, so an heir's override takes part without connecting again.
    connect(Timer_stagg_control, &QTimer::timeout, this, [this] { Timer_stagg_controlTimer(); });

    ADOQuery_stagg_control = make_control<RecordSet>(this, "ADOQuery_stagg_control");
}

TtoolcommonForm::~TtoolcommonForm() = default;

void TtoolcommonForm::FormShow()
{
    TcommonForm::FormShow();
    Timer_stagg_control->start();
}

bool TtoolcommonForm::FormShortCut(const QKeyEvent& key)
{
    return TcommonForm::FormShortCut(key);
}

void TtoolcommonForm::Timer_stagg_controlTimer()
{
    Timer_stagg_control->stop();
    apply_button_rights();
    reset_input_method();
}

void TtoolcommonForm::apply_button_rights()
{
    RecordSet* rights = ADOQuery_stagg_control;
    // Only the first successful call opens the file. While that fails, the method leaves all
    // buttons as they are and the next call tries again.
    if (!rights->is_active()) {
        if (!open_local_cache(rights, rights_cache))
            return;
        // The window's name is a value, not one of the program's filter
        // strings: it is compared, never parsed.
        rights->set_filter(Filter::eq(QStringLiteral("form_name"), objectName()));
    }
    const int control_no = rights->field_index(QStringLiteral("control_no"));
    // Without this column the index is negative, and a button that has a row is then disabled.
    const int noexists = rights->field_index(QStringLiteral("noexists"));
    // The search goes through all levels, so buttons in an heir's panels are switched too, not
    // only those in Panel5.
    const QList<TBitBtn*> buttons = findChildren<TBitBtn*>();
    for (TBitBtn* button : buttons) {
        // Comes before the test of control_no, so the hints go off even when that column is
        // absent.
        button->set_hint_shown(false);
        if (control_no < 0)
            continue;
        const QString name = button->objectName().toUpper();
        for (int row = 0; row < rights->record_count(); ++row) {
            if (rights->value(row, control_no).toString().toUpper() != name)
                continue;
            // A flag that is NULL counts as false.
            const bool allowed = noexists >= 0 && rights->value(row, noexists).toBool();
            button->setEnabled(allowed);
            if (allowed)
                button->set_hint_shown(true);
            // The first matching row decides; later rows for the same button are ignored.
            break;
        }
    }
}

QVBoxLayout* TtoolcommonForm::header_layout()
{
    // The layout is made on demand, so a window that never asks for it leaves Panel1 without one.
    // Repeated calls return the same layout, and panels stack in the order they are added.
    if (!header_layout_) {
        header_layout_ = new QVBoxLayout(Panel1);
        header_layout_->setContentsMargins(0, 0, 0, 0);
    }
    return header_layout_;
}

void TtoolcommonForm::BitBtn_closeClick()
{
    Button1Click();
}
