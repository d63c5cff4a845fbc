#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// Pieces shared by the workbook reader and the template filler: the zip
// package held in memory, part names, cell references, the date-format test,
// the text escapes of the format and a small XML element tree. Private to
// src/platform.
class QXmlStreamWriter;
struct zip_file;

namespace xlsx {

constexpr int max_rows = 1048576;
constexpr int max_cols = 16384;

struct ZipLimits {
    qint64 max_part_bytes = 0;
    qint64 max_total_bytes = 0;
};

// A part being inflated (ZipReader::stream). A read that meets damaged data
// or goes beyond the cap fails; failure() then says why (empty otherwise).
class PartStream final : public QIODevice
{
public:
    PartStream(zip_file* file, const QString& name, qint64 cap, qint64* counter);
    ~PartStream() override;
    bool isSequential() const override { return true; }
    QString failure() const { return m_failure; }

protected:
    qint64 readData(char* data, qint64 max) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 fail(const QString& why);

    zip_file* m_file;
    QString m_name;
    qint64 m_cap;
    qint64* m_counter;
    qint64 m_inflated = 0;
    QString m_failure;
};

// A zip opened for reading parts on demand. Entry names are only looked up,
// never turned into file paths. Each part read is capped by max_part_bytes,
// all parts read together by max_total_bytes, on what actually inflates (the
// sizes a zip declares may lie).
class ZipReader
{
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool open(const QString& path, const ZipLimits& limits, QString* error);
    bool has(const QString& name) const;
    // The whole part; false with `error` when it is missing, damaged,
    // encrypted or too large.
    bool read(const QString& name, QByteArray* out, QString* error);
    // The part as a sequential device that inflates as it is read, so that
    // a large part is never held whole. It may inflate at most `cap` bytes,
    // and when `counted` also no more than is left of max_total_bytes (and
    // what it inflates counts there). Null with `error` when the part is
    // missing, encrypted or declared too large. Valid while this reader is.
    std::unique_ptr<PartStream> stream(const QString& name, qint64 cap, bool counted, QString* error);
    // Names of the file entries in zip order (directories left out).
    QStringList names() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

struct ZipEntry {
    QString name;
    QByteArray data;
};

// Builds a zip (deflated entries, in the given order) in memory.
bool write_zip(const std::vector<ZipEntry>& entries, QByteArray* out, QString* error);

// "xl/worksheets/sheet1.xml" from the part "xl/workbook.xml" and the target
// "worksheets/sheet1.xml" (or "/xl/worksheets/sheet1.xml"); "." and ".."
// segments are folded in the name itself. Empty when ".." climbs above the
// package root.
QString resolve_part(const QString& source_part, const QString& target);
// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
QString rels_part_of(const QString& part);

// "AB12" -> row 12, column 28. False for anything else or beyond the grid.
bool parse_ref(QStringView ref, int* row, int* col);
// Only the column letters, "AB" -> 28; 0 when invalid.
int parse_column(QStringView letters);
QString column_letters(int col);
QString ref_text(int row, int col);

// True for a number format that shows a date or a time (see xlsxreader.h):
// built-in ids 14-22, 27-36, 45-47, 50-58, or a custom code with date or
// time letters outside quotes, escapes and brackets (elapsed [h] [m] [s]
// count).
bool is_date_format(int num_fmt_id, const QString& code);

// The format's escapes of characters XML cannot hold: "_x0001_". decode
// undoes them (and "_x005F_" before an escape-like text); encode makes them.
QString decode_escapes(const QString& text);
QString encode_escapes(const QString& text);

// Serial day number (1899-12-30 based; 1904-01-01 when `date1904`) <->
// date-time, rounded to the whole second.
double serial_of(const QDateTime& when, bool date1904);
QDateTime datetime_of_serial(double serial, bool date1904, bool* ok);

// A minimal XML element tree that writes back what it read: qualified names
// as written, attributes in order (namespace declarations among them), text,
// comments and processing instructions. A document type declaration is
// refused (the package format has none, and it is the door to entity tricks).
struct Node {
    enum class Type { Element, Text, Comment, Instruction };
    Type type = Type::Element;
    QString name; // element name as written (with prefix); instruction target
    QList<QPair<QString, QString>> attrs;
    QString text; // text, comment, instruction data
    std::vector<std::unique_ptr<Node>> children;

    // Local name: "x:row" -> "row".
    QStringView local() const;
    QString prefix() const; // "x:" or ""
    QString attr(const QString& name) const;
    bool has_attr(const QString& name) const;
    void set_attr(const QString& name, const QString& value); // appends when new
    void remove_attr(const QString& name);
    Node* child(QStringView local_name) const; // first element child
    std::vector<Node*> elements(QStringView local_name) const;
    std::unique_ptr<Node> clone() const;
    static std::unique_ptr<Node> element(const QString& name);
    static std::unique_ptr<Node> text_node(const QString& text);
};

// Elements nested deeper than this are refused: the tree is freed, copied
// and written by recursion, and no part of a real workbook comes near it.
constexpr int max_xml_depth = 256;

// Parses a part into its root element. False with `error` on malformed XML
// or elements nested deeper than max_xml_depth.
bool parse_xml(const QByteArray& bytes, std::unique_ptr<Node>* root, QString* error);
// Writes a document with its standalone declaration. `hook`, when given, is
// asked first for each element and may write it itself (returning true).
using WriteHook = std::function<bool(const Node&, QXmlStreamWriter&)>;
QByteArray write_xml(const Node& root, const WriteHook& hook = {});
void write_node(const Node& node, QXmlStreamWriter& w, const WriteHook& hook = {});

} // namespace xlsx
