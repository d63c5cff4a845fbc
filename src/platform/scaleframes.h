#pragma once

// Turning what a scale sends into weight texts. Each scale type assembles
// frames from the bytes the port delivers in its own way and reads a weight
// text from a frame with one of the parsers below. Everything here is plain
// text work; the port is elsewhere.

#include <QString>
#include <QStringList>

#include <memory>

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

// Assembles the frames of one scale type from the bytes as they arrive and
// reads each frame once. The types whose frames begin with a mark of their
// own (QVR1, 楓渚1, 楓渚3, 楓渚4) look at one character at a time, so their
// readings are the same however the bytes were split into reads: a frame a
// read, several frames in one, a frame cut anywhere, a byte a read. 霽川捷1
// and 楓渚2 frames carry no such mark: what one read delivers counts as a
// frame (see their readers).
//
// The frame being collected is kept between reads. A frame that grows beyond
// max_frame_length without being read is noise from a scale of another kind
// (or a line left open): it is dropped, and so is what follows up to the next
// frame, so that no weight is read from the tail of such noise.
class ScaleFrameReader {
public:
    static constexpr qsizetype max_frame_length = 1024;

    virtual ~ScaleFrameReader() = default;
    // Takes what one read delivered (a character a byte); returns the weight
    // texts of the frames it completed, in order.
    QStringList take(const QString& piece);
    // The frame being collected; empty between frames.
    const QString& frame() const { return m_frame; }

protected:
    virtual void take_char(QChar c, QStringList& readings) = 0;
    // After the last character of a piece: the types whose frame is what one
    // read delivers read it here.
    virtual void end_of_piece(QStringList& readings) { Q_UNUSED(readings); }

    bool in_frame() const { return m_in_frame; }
    // A frame beginning with `c`, or an empty one.
    void begin_frame(QChar c);
    void begin_frame();
    // False when the frame grew too long and was dropped; what follows is
    // then dropped until begin_frame.
    bool append_to_frame(QChar c);
    void end_frame();

    QString m_frame;

private:
    bool m_in_frame = false;
};

// "QVR1": STX begins a frame; each time the frame ends in "kg" it is read. A
// frame that was never read reads "0" when the next one begins.
class KgSuffixFrameReader : public ScaleFrameReader {
protected:
    void take_char(QChar c, QStringList& readings) override;

private:
    bool m_read = false;
};

// "霽川捷1": what one read delivers is a frame; a control character inside a
// read ends a frame too, so that several lines in one read are each read.
// Text holding only blanks is no frame (a line end arriving in a read of its
// own keeps the weight).
class Plain2dpFrameReader : public ScaleFrameReader {
public:
    Plain2dpFrameReader() { begin_frame(); }

protected:
    void take_char(QChar c, QStringList& readings) override;
    void end_of_piece(QStringList& readings) override;

private:
    void read_frame(QStringList& readings);
};

// "楓渚1" (two implied decimals) and "楓渚4" (one): STX begins a frame and
// hands the frame before it to the parser.
class FieldFrameReader : public ScaleFrameReader {
public:
    explicit FieldFrameReader(int decimals) : m_decimals(decimals) {}

protected:
    void take_char(QChar c, QStringList& readings) override;

private:
    int m_decimals;
};

// "楓渚2": "=" begins a frame, read when it holds seven characters after the
// "=": the weight backwards, least significant first, so that a scale sending
// eight loses only a leading zero. The next "=" or a control character ends
// a shorter frame. A read that begins inside a frame ("2100=05.") is that
// frame turned round: what follows its "=", then what came before it.
class ReversedFrameReader : public ScaleFrameReader {
public:
    static constexpr qsizetype frame_length = 8;  // "=" included

protected:
    void take_char(QChar c, QStringList& readings) override;
    void end_of_piece(QStringList& readings) override;

private:
    void read_frame(QStringList& readings);

    // The text of this read before its first "=", while no frame was open.
    QString m_lead;
    bool m_lead_open = true;
};

// "楓渚3": STX begins a frame of ten characters, read at its tenth. The next
// frame begins at an STX inside it (a frame cut short), else at the next STX.
class StxFrameReader : public ScaleFrameReader {
public:
    static constexpr qsizetype frame_length = 10;

protected:
    void take_char(QChar c, QStringList& readings) override;
};

// The reader of a scale type (compared exactly), or nullptr for a type that
// is none of the six: such a scale gives no readings.
std::unique_ptr<ScaleFrameReader> make_scale_frame_reader(const QString& scale_type);
