/*
 * Polls the main window's scale while the box is ticked and passes weights on as signals. User
 * clicks, switch_off() and a lost port all go through apply(), which makes timer, readings and
 * port follow the box; start() does its own opening so that it can report failure.
 */
#include "scalereader.h"

#include "scalehost.h"
#include "scaleport.h"
#include "seam.h"

#include <QCheckBox>
#include <QTimer>

ScaleReader::ScaleReader(QCheckBox* use_scale, QWidget* owner)
    : QObject(owner), box_(use_scale), owner_(owner), timer_(new QTimer(owner))
{
    timer_->setObjectName(QStringLiteral("Timer_comm"));
    timer_->setInterval(100);
    reset_readings();
    connect(timer_, &QTimer::timeout, this, &ScaleReader::tick);
    // clicked() does not fire on setChecked(), so code that changes the box must call apply()
    // itself.
    connect(box_, &QCheckBox::clicked, this, &ScaleReader::apply);
    // The port is looked up only here for this signal, so the host must be registered before the
    // reader is built.
    if (ScalePort* port = scale_host().port)
        connect(port, &ScalePort::lost, this, &ScaleReader::port_lost);
}

bool ScaleReader::start()
{
    box_->setChecked(true);
    ScalePort* port = scale_host().port;
    if (!port || !port->open()) {
        seam::error(owner_, QStringLiteral("COM1口正被使用，初始化串口失敗！！！"));
        box_->setChecked(false);
        return false;
    }
    reset_readings();
    timer_->start();
    return true;
}

void ScaleReader::switch_off()
{
    // When already off, this neither closes the port nor emits switched_off() again.
    if (!box_->isChecked() && !timer_->isActive())
        return;
    box_->setChecked(false);
    apply();
}

void ScaleReader::release()
{
    // The port is left open here; closing is left to the host's timer.
    timer_->stop();
    if (scale_host().start_close_timer)
        scale_host().start_close_timer();
}

bool ScaleReader::reading() const
{
    return box_->isChecked() && timer_->isActive();
}

void ScaleReader::apply()
{
    ScalePort* port = scale_host().port;
    if (box_->isChecked()) {
        if (port)
            port->open();
        // start() restarts a running timer: one reader whatever the clicks.
        timer_->start();
        emit switched_on();
        return;
    }
    timer_->stop();
    reset_readings();
    if (port)
        port->close();
    emit switched_off();
}

void ScaleReader::tick()
{
    ScalePort* port = scale_host().port;
    if (!port || !box_->isChecked())
        return;
    // An empty result emits nothing.
    if (const std::optional<Decimal> w = port->next_stable_weight(oldest_, newest_, middle_))
        emit weighed(*w);
}

void ScaleReader::port_lost()
{
    if (!box_->isChecked())
        return;
    // The box must be cleared first, because apply() reads it to choose the switching-off branch.
    box_->setChecked(false);
    apply();
    emit lost();
}

void ScaleReader::reset_readings()
{
    oldest_ = middle_ = newest_ = ScalePort::no_weight;
}
