#include "scaleframes.h"

#include <algorithm>

namespace {

bool is_blank_or_control(QChar c)
{
    return c.unicode() <= 0x20;
}

QString drop_leading_zeros(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    return text.mid(i);
}

// "1250" with 2 decimals gives "12.50".
QString with_implied_decimals(const QString& digits, int decimals)
{
    const qsizetype head = std::max<qsizetype>(0, digits.size() - decimals);
    return digits.left(head) + QLatin1Char('.') + digits.mid(head);
}

QString parse_weight_field(const QString& frame, int decimals)
{
    if (scale_trim(frame).size() <= 10)
        return QStringLiteral("0.00");
    const QString field = frame.mid(4, 6);
    if (!is_weight_text(field))
        return QStringLiteral("0.00");
    QString digits = drop_leading_zeros(field);
    if (digits.isEmpty())
        digits = QStringLiteral("000");
    return with_implied_decimals(digits.rightJustified(3, QLatin1Char('0')), decimals);
}

} // namespace

QString scale_trim(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_blank_or_control(text.at(begin)))
        ++begin;
    while (end > begin && is_blank_or_control(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool is_weight_text(const QString& text)
{
    int points = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else
            return false;
    }
    return points <= 1 && digits > 0;
}

QString parse_weight_kg_suffix(const QString& frame)
{
    const QString text = scale_trim(frame);
    const qsizetype k = text.lastIndexOf(QLatin1String("kg"));
    if (k < 0)
        return QStringLiteral("0");
    const qsizetype from = std::max<qsizetype>(0, k - 8);
    return scale_trim(text.mid(from, k - from));
}

QString parse_weight_plain_2dp(const QString& frame)
{
    const QString text = scale_trim(frame);
    if (!is_weight_text(text))
        return QStringLiteral("0");
    return with_implied_decimals(text, 2);
}

QString parse_weight_field_2dp(const QString& frame)
{
    return parse_weight_field(frame, 2);
}

QString parse_weight_field_1dp(const QString& frame)
{
    return parse_weight_field(frame, 1);
}

QString parse_weight_reversed(const QString& frame)
{
    QString text = scale_trim(frame);
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals >= 0)
        text = text.mid(equals + 1) + text.left(equals);
    std::reverse(text.begin(), text.end());
    text = drop_leading_zeros(text);
    return is_weight_text(text) ? text : QStringLiteral("0");
}

QString parse_weight_stx_frame(const QString& frame)
{
    const QString text = scale_trim(frame);
    if (text.size() <= 7)
        return QStringLiteral("0");
    const QString field = text.mid(1, 6);
    const QString reading = drop_leading_zeros(with_implied_decimals(field, 1)) + QLatin1Char('0');
    return is_weight_text(reading) ? reading : QStringLiteral("0");
}

// ------------------------------------------------------------- readers

QStringList ScaleFrameReader::take(const QString& piece)
{
    QStringList readings;
    for (QChar c : piece)
        take_char(c, readings);
    end_of_piece(readings);
    return readings;
}

void ScaleFrameReader::begin_frame(QChar c)
{
    begin_frame();
    m_frame = c;
}

void ScaleFrameReader::begin_frame()
{
    m_frame.clear();
    m_in_frame = true;
}

bool ScaleFrameReader::append_to_frame(QChar c)
{
    if (!m_in_frame)
        return false;
    if (m_frame.size() >= max_frame_length) {
        end_frame();
        return false;
    }
    m_frame += c;
    return true;
}

void ScaleFrameReader::end_frame()
{
    m_frame.clear();
    m_in_frame = false;
}

void KgSuffixFrameReader::take_char(QChar c, QStringList& readings)
{
    if (c == scale_stx) {
        if (in_frame() && !m_read)
            readings << parse_weight_kg_suffix(m_frame);
        begin_frame(c);
        m_read = false;
        return;
    }
    if (!append_to_frame(c))
        return;
    if (m_frame.endsWith(QLatin1String("kg"))) {
        readings << parse_weight_kg_suffix(m_frame);
        m_read = true;
    }
}

void Plain2dpFrameReader::read_frame(QStringList& readings)
{
    if (in_frame() && !scale_trim(m_frame).isEmpty())
        readings << parse_weight_plain_2dp(m_frame);
    begin_frame();
}

void Plain2dpFrameReader::take_char(QChar c, QStringList& readings)
{
    if (c.unicode() < 0x20) {
        read_frame(readings);
        return;
    }
    append_to_frame(c);
}

void Plain2dpFrameReader::end_of_piece(QStringList& readings)
{
    read_frame(readings);
}

void FieldFrameReader::take_char(QChar c, QStringList& readings)
{
    if (c != scale_stx) {
        append_to_frame(c);
        return;
    }
    if (in_frame())
        readings << (m_decimals == 1 ? parse_weight_field_1dp(m_frame) : parse_weight_field_2dp(m_frame));
    begin_frame(c);
}

void ReversedFrameReader::read_frame(QStringList& readings)
{
    readings << parse_weight_reversed(m_frame);
    end_frame();
}

void ReversedFrameReader::end_of_piece(QStringList& readings)
{
    // A frame left open by the read that began in its middle.
    if (!m_lead.isEmpty() && in_frame()) {
        readings << parse_weight_reversed(m_lead + m_frame);
        end_frame();
    }
    m_lead.clear();
    m_lead_open = true;
}

void ReversedFrameReader::take_char(QChar c, QStringList& readings)
{
    if (m_lead_open) {
        if (c == QLatin1Char('=') || in_frame() || c.unicode() < 0x20) {
            m_lead_open = false;
            if (c.unicode() < 0x20)
                m_lead.clear();
        } else if (m_lead.size() < frame_length - 1) {
            m_lead += c;
        } else {
            // Too long to be the tail of a frame.
            m_lead.clear();
            m_lead_open = false;
        }
    }
    const bool ends_frame = c == QLatin1Char('=') || c.unicode() < 0x20;
    if (ends_frame && in_frame())
        read_frame(readings);
    if (c == QLatin1Char('='))
        begin_frame(c);
    else if (!ends_frame && append_to_frame(c) && m_frame.size() == frame_length)
        read_frame(readings);
}

void StxFrameReader::take_char(QChar c, QStringList& readings)
{
    if (!in_frame()) {
        if (c == scale_stx)
            begin_frame(c);
        return;
    }
    append_to_frame(c);
    if (m_frame.size() < frame_length)
        return;
    readings << parse_weight_stx_frame(m_frame);
    const qsizetype next = m_frame.indexOf(scale_stx, 1);
    if (next > 0)
        m_frame.remove(0, next);
    else
        end_frame();
}

std::unique_ptr<ScaleFrameReader> make_scale_frame_reader(const QString& scale_type)
{
    if (scale_type == QLatin1String("QVR1"))
        return std::make_unique<KgSuffixFrameReader>();
    if (scale_type == QStringLiteral("霽川捷1"))
        return std::make_unique<Plain2dpFrameReader>();
    if (scale_type == QStringLiteral("楓渚1"))
        return std::make_unique<FieldFrameReader>(2);
    if (scale_type == QStringLiteral("楓渚4"))
        return std::make_unique<FieldFrameReader>(1);
    if (scale_type == QStringLiteral("楓渚2"))
        return std::make_unique<ReversedFrameReader>();
    if (scale_type == QStringLiteral("楓渚3"))
        return std::make_unique<StxFrameReader>();
    return nullptr;
}
