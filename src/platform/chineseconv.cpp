/*
 * Converts text between simplified and traditional Chinese through OpenCC, with one converter per
 * thread and direction, opened on first use and kept until the thread ends. The configuration
 * names are shared between threads behind a mutex. Changing one raises a counter that get()
 * compares with the number its converter was opened under, so each thread replaces its own handle
 * and never closes one that another thread is using.
 */
#include "chineseconv.h"

#include <opencc.h>

#include <QByteArray>
#include <QMutex>

#include <atomic>

namespace chinese_conv {

namespace {

// opencc_open() reports failure with -1, not null, so the same value also marks a converter that
// is not open.
const opencc_t no_converter = reinterpret_cast<opencc_t>(-1);

QMutex override_lock;
QString overrides[2];
// Raised by every override, so each thread reopens its converters.
std::atomic<int> generation{0};

int index_of(Direction d) { return d == Direction::to_traditional ? 0 : 1; }

QByteArray config_of(Direction d)
{
    QMutexLocker lock(&override_lock);
    const QString& o = overrides[index_of(d)];
    if (!o.isEmpty())
        return o.toUtf8();
    return d == Direction::to_traditional ? QByteArrayLiteral("s2t.json") : QByteArrayLiteral("t2s.json");
}

// This thread's converter of one direction; closed with the thread.
class Converter {
public:
    ~Converter() { close(); }

    opencc_t get(Direction d, QString* error)
    {
        // Read before the configuration: if an override lands in between, the converter is filed
        // under the older number and reopened at the next call, instead of a stale one being kept.
        const int g = generation.load();
        if (handle_ != no_converter && opened_generation_ == g)
            return handle_;
        close();
        const QByteArray config = config_of(d);
        handle_ = opencc_open(config.constData());
        if (handle_ == no_converter) {
            if (error) {
                const char* why = opencc_error();
                *error = QStringLiteral("無法載入簡繁轉換 (%1): %2")
                             .arg(QString::fromUtf8(config), why ? QString::fromUtf8(why) : QString());
            }
            return no_converter;
        }
        opened_generation_ = g;
        return handle_;
    }

private:
    void close()
    {
        if (handle_ != no_converter)
            opencc_close(handle_);
        handle_ = no_converter;
    }

    opencc_t handle_ = no_converter;
    int opened_generation_ = -1;
};

thread_local Converter converters[2];

}  // namespace

bool available(Direction direction, QString* error)
{
    return converters[index_of(direction)].get(direction, error) != no_converter;
}

bool convert(const QString& text, Direction direction, QString* out, QString* error)
{
    const opencc_t od = converters[index_of(direction)].get(direction, error);
    if (od == no_converter)
        return false;
    // Checked after the converter is obtained, so even an empty text reports a configuration that
    // cannot be loaded.
    if (text.isEmpty()) {
        *out = text;
        return true;
    }
    const QByteArray input = text.toUtf8();
    char* converted = opencc_convert_utf8(od, input.constData(), size_t(input.size()));
    if (!converted) {
        if (error) {
            const char* why = opencc_error();
            *error = QStringLiteral("簡繁轉換失敗: %1").arg(why ? QString::fromUtf8(why) : QString());
        }
        return false;
    }
    *out = QString::fromUtf8(converted);
    opencc_convert_utf8_free(converted);
    return true;
}

void set_config_override(Direction direction, const QString& config)
{
    {
        QMutexLocker lock(&override_lock);
        overrides[index_of(direction)] = config;
    }
    // Raised after the name is stored, so a thread that sees the new number also reads the new
    // name. Both directions share the counter, so both are reopened.
    ++generation;
}

}  // namespace chinese_conv
