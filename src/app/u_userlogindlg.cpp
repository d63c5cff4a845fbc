#include "u_userlogindlg.h"

#include "datamodule1.h"
#include "loginvalues.h"
#include "seam.h"

#include <QLabel>
#include <QVBoxLayout>

Tu_userlogindialog::Tu_userlogindialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("u_userlogindialog"));
    setWindowTitle(QStringLiteral("用戶登錄"));
    setModal(true);
    resize(420, 260);

    auto* title = new QLabel(QStringLiteral("快遞服務系統"), this);
    title->setObjectName(QStringLiteral("Label_title"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 10);
    big.setBold(true);
    title->setFont(big);

    Label_status = new QLabel(QStringLiteral(" 正在連接服務器,請稍候..."), this);
    Label_status->setObjectName(QStringLiteral("Label_status"));
    Label_status->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
    layout->addWidget(Label_status);
    setStyleSheet(QStringLiteral("Tu_userlogindialog { background: #1f4e79; } QLabel { color: white; }"));
}

Tu_userlogindialog::~Tu_userlogindialog() = default;

void Tu_userlogindialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (started_)
        return;
    started_ = true;
    TDataModule1* module = TDataModule1::instance();
    if (!module)
        return;
    login().receiving_allowed = true;
    connect_thread_.reset(new Tt_connect_server(this, module->ADOConnection, false));
}

void Tu_userlogindialog::customEvent(QEvent* event)
{
    if (event->type() != ThreadMessageEvent::event_type()) {
        QDialog::customEvent(event);
        return;
    }
    const auto* message = static_cast<ThreadMessageEvent*>(event);
    if (message->message() == Tt_connect_server::msg_connect_progress)
        on_login_progress(message->wparam(), message->lparam());
}

void Tu_userlogindialog::on_login_progress(int code, qintptr detail)
{
    Q_UNUSED(detail);
    switch (code) {
    case Tt_connect_server::started:
        Label_status->setText(QStringLiteral("正在連接服務器,請稍候......"));
        break;
    case Tt_connect_server::resolving:
        Label_status->setText(QStringLiteral("正在解析域名......"));
        break;
    case Tt_connect_server::connecting_by_name:
        Label_status->setText(QStringLiteral("正在通過域名連接服務器,請稍候......"));
        break;
    case Tt_connect_server::not_resolved:
        seam::error(this, QStringLiteral("(解析域名失敗！！！)"));
        if (connect_thread_)
            connect_thread_->resume();
        break;
    case Tt_connect_server::failed:
        seam::error(this, QStringLiteral("連接服務器失敗！！！"));
        if (connect_thread_)
            connect_thread_->resume();
        break;
    case Tt_connect_server::finished:
        Label_status->setText(login().login_ok ? QStringLiteral("連接成功") : QStringLiteral("連接失敗"));
        break;
    default:
        break;
    }
}

void Tu_userlogindialog::reject()
{
    login().login_ok = false;
    QDialog::reject();
}
