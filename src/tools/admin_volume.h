#pragma once

// A network-sized data set for benchmarks and for trying the query windows:
// stations, their users and couriers, waybills and the scan records of each
// waybill's way through the network (received, bagged, shipped, through a
// hub now and then, arrived, out for delivery, signed off), spread over a
// period. Loaded once into a database made by init-server, through COPY.

#include "serversettings.h"

#include <QDateTime>
#include <QString>

#include <functional>

struct VolumeSize {
    int stations = 200;
    qint64 waybills = 1'000'000;
    int days = 365;
    // The end of the period (exclusive); every scan falls in
    // [until - days, until). Invalid: now, to the minute.
    QDateTime until;
    quint64 seed = 31;
};

// The codes the data set uses, so tests and benchmarks can name its rows.
namespace volume {
// Station k (0-based): "V" + k+1 in four digits.
QString station_code(int k);
// Waybill i (0-based): "KV" + i+1 in ten digits.
QString waybill_number(qint64 i);
// The label recorded in the migrations table once loaded.
inline const QString loaded_label = QStringLiteral("volume");
}  // namespace volume

class VolumeLoader {
public:
    using Log = std::function<void(const QString&)>;
    VolumeLoader(ConnectionSpec server, Log log);

    // One transaction: the stations, users and couriers, then the waybills
    // and scans through COPY with the indexes of pod and manifest dropped
    // and built again afterwards; then ANALYZE. Refused when the database is
    // not initialised or already holds the data set.
    bool load(const VolumeSize& size);
    const QString& error() const { return error_; }

private:
    ConnectionSpec server_;
    Log log_;
    QString error_;
};
