#include "toolcommonfrm.h"

#include "bitbtn.h"
#include "localcache.h"
#include "recordset.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

TtoolcommonForm::TtoolcommonForm(QWidget* parent) : TcommonForm(parent)
{
    setObjectName(QStringLiteral("toolcommonForm"));
    setWindowTitle(QStringLiteral("帶工具條"));

    Panel5 = new QFrame(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel5->setAutoFillBackground(true);
    QPalette toolbar = Panel5->palette();
    toolbar.setColor(QPalette::Window, toolbar.color(QPalette::Light));
    Panel5->setPalette(toolbar);
    toolbar_layout_ = new QHBoxLayout(Panel5);
    toolbar_layout_->setContentsMargins(4, 3, 4, 3);
    toolbar_layout_->setSpacing(2);

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new TBitBtn(caption, Panel5);
        b->setObjectName(QString::fromLatin1(name));
        toolbar_layout_->addWidget(b);
        return b;
    };
    BitBtn_add = button("BitBtn_add", QStringLiteral("新增"));
    BitBtn_save = button("BitBtn_save", QStringLiteral("保存"));
    BitBtn_edit = button("BitBtn_edit", QStringLiteral("修改"));
    BitBtn_delete = button("BitBtn_delete", QStringLiteral("刪除"));
    BitBtn_print = button("BitBtn_print", QStringLiteral("打印"));
    BitBtn_excel = button("BitBtn_excel", QStringLiteral("EXCEL"));
    BitBtn_close = button("BitBtn_close", QStringLiteral("關閉"));
    toolbar_layout_->addStretch(1);
    connect(BitBtn_close, &QPushButton::clicked, this, &TtoolcommonForm::BitBtn_closeClick);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    form_layout()->addWidget(Panel5);
    form_layout()->addWidget(Panel1);

    Timer_stagg_control = new QTimer(this);
    Timer_stagg_control->setObjectName(QStringLiteral("Timer_stagg_control"));
    Timer_stagg_control->setInterval(rights_delay_ms);
    Timer_stagg_control->setSingleShot(true);
    connect(Timer_stagg_control, &QTimer::timeout, this, [this] { Timer_stagg_controlTimer(); });

    ADOQuery_stagg_control = new RecordSet(this);
    ADOQuery_stagg_control->setObjectName(QStringLiteral("ADOQuery_stagg_control"));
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
    if (!rights->is_active()) {
        if (!open_local_cache(rights, rights_cache))
            return;
        // The window's name is a value, not one of the program's filter
        // strings: it is compared, never parsed.
        rights->set_filter(Filter::eq(QStringLiteral("form_name"), objectName()));
    }
    const int control_no = rights->field_index(QStringLiteral("control_no"));
    const int noexists = rights->field_index(QStringLiteral("noexists"));
    const QList<TBitBtn*> buttons = findChildren<TBitBtn*>();
    for (TBitBtn* button : buttons) {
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
            break;
        }
    }
}

void TtoolcommonForm::BitBtn_closeClick()
{
    Button1Click();
}
