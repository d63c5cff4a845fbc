#pragma once

// Turning what a scale sends into weight texts. Each scale type assembles
// frames from the pieces the port delivers (a piece is one read of what had
// arrived) in its own way and reads a weight text from a frame with one of
// the parsers below. Everything here is plain text work; the port is
// elsewhere.

#include <QString>

#include <memory>
#include <optional>

inline constexpr QChar scale_stx{0x02};

// Removes blanks and control characters at both ends.
QString scale_trim(const QString& text);
// Digits with at most one "." and at least one digit.
bool is_weight_text(const QString& text);

// The weight parsers. Each gives its default ("0" or "0.00") for a frame it
// cannot read; the result is not always a number (the caller checks).
//
// The text before the last "kg": at most the 8 characters before it, trimmed.
QString parse_weight_kg_suffix(const QString& frame);
// A decimal text with two implied decimals: "1234" gives "12.34".
QString parse_weight_plain_2dp(const QString& frame);
// Characters 5 to 10 of a frame of more than 10 characters (STX counts as
// the first), leading zeros dropped, with two or one implied decimals.
QString parse_weight_field_2dp(const QString& frame);
QString parse_weight_field_1dp(const QString& frame);
// The part after the first "=" then the part before it, read backwards,
// without leading zeros: "=5.210000" gives "12.5".
QString parse_weight_reversed(const QString& frame);
// Characters 2 to 7 of a frame of more than 7 characters with one implied
// decimal, leading zeros dropped and a "0" appended: "+012345X" gives
// "1234.50".
QString parse_weight_stx_frame(const QString& frame);

// Assembles the frames of one scale type and reads them. The frame being
// collected is kept between pieces. A frame that grows beyond
// max_frame_length without being read is noise from a scale of another
// kind (or a line left open): it is dropped rather than kept growing, and
// where frames begin with STX what follows is dropped up to the next frame,
// so that no weight is read from the tail of such noise.
class ScaleFrameReader {
public:
    static constexpr qsizetype max_frame_length = 1024;

    virtual ~ScaleFrameReader() = default;
    // Takes one piece; returns the weight text when a frame was read.
    virtual std::optional<QString> take(const QString& piece) = 0;
    const QString& frame() const { return m_frame; }

protected:
    enum class AfterOverflow { NextPiece, NextFrame };
    // Both return false when the frame is dropped for growing too long (or,
    // after that, while it waits for the next frame to start).
    bool start_frame(const QString& piece);
    bool append_to_frame(const QString& piece, AfterOverflow after);

    QString m_frame;

private:
    bool m_waiting_for_frame = false;
};

// "QVR1": a piece beginning with STX starts a new frame and waits; any other
// piece is appended and the whole frame is read.
class KgSuffixFrameReader : public ScaleFrameReader {
public:
    std::optional<QString> take(const QString& piece) override;
};

// "霽川捷1": every piece is a frame.
class Plain2dpFrameReader : public ScaleFrameReader {
public:
    std::optional<QString> take(const QString& piece) override;
};

// "楓渚1" (two implied decimals) and "楓渚4" (one): a piece beginning with
// STX hands the frame collected so far, when there is one, to the parser and
// starts the next frame; any other piece is appended and waits.
class FieldFrameReader : public ScaleFrameReader {
public:
    explicit FieldFrameReader(int decimals) : m_decimals(decimals) {}
    std::optional<QString> take(const QString& piece) override;

private:
    int m_decimals;
};

// "楓渚2": every piece is a frame.
class ReversedFrameReader : public ScaleFrameReader {
public:
    std::optional<QString> take(const QString& piece) override;
};

// "楓渚3": every piece is appended; from 10 characters on the frame is read,
// then its first character is dropped and everything up to the next STX.
class StxFrameReader : public ScaleFrameReader {
public:
    static constexpr qsizetype frame_length = 10;
    std::optional<QString> take(const QString& piece) override;
};

// The reader of a scale type (compared exactly), or nullptr for a type that
// is none of the six: such a scale gives no readings.
std::unique_ptr<ScaleFrameReader> make_scale_frame_reader(const QString& scale_type);
