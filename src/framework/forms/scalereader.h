#pragma once

// A weighing window's reading of the main window's scale. The window's
// "使用電子稱" box switches it: on, the port is opened and a 100-ms timer
// (objectName "Timer_comm") reads the next stable weight; off, reading stops,
// the readings start afresh and the port is closed. The window closes the
// port for good through the host's closing timer, so another weighing window
// opened meanwhile keeps it.

#include "decimal.h"

#include <QObject>
#include <QString>

class QCheckBox;
class QTimer;
class QWidget;

class ScaleReader : public QObject {
    Q_OBJECT
public:
    // The timer is made a child of `owner`, the box the window's own.
    ScaleReader(QCheckBox* use_scale, QWidget* owner);

    // Opening the window: the box ticked and the port opened. A port that
    // does not open shows "COM1口正被使用，初始化串口失敗！！！" and clears the
    // box. True when reading.
    bool start();
    // Switching off from the window (weighing turned off): as a click that
    // clears the box.
    void switch_off();
    // The window closes: reading stops and the port closes a moment later
    // unless another weighing window still reads it.
    void release();

    bool reading() const;
    QTimer* timer() const { return timer_; }
    // One read of the timer: the next stable weight, 0 while it moves.
    void tick();

signals:
    // A stable weight read from the scale.
    void weighed(const Decimal& weight);
    void switched_on();
    void switched_off();
    // The port went away while reading; switched_off() came just before.
    void lost();

private:
    void apply();
    void port_lost();
    void reset_readings();

    QCheckBox* box_;
    QWidget* owner_;
    QTimer* timer_;
    QString oldest_;
    QString middle_;
    QString newest_;
};
