#pragma once

// The collector of one scanner-gun file: it reads the file the gun left in
// the application folder, writes one scan record per line into the local
// buffer (table pod), leaves out the lines collected before, names the lines
// it cannot take (code 11) and moves the file into txt\. The upload window starts one collector per file and hears
// its progress through two signals, queued to the window's thread.
//
// Every line has a record id made from its own values (the file's kind, the
// waybill number, the operator, the counterpart or bag, the scan time and the
// pieces), so a line collected twice (the same file again, a file whose move
// failed, a line uploaded meanwhile) is one record locally and one on the
// server, which knows a record by its id and status code.

#include "scanfile.h"
#include "workerthread.h"

#include <QObject>
#include <QString>

// The codes of scan_import_status (first argument the code, second a count).
namespace shouji_code {
inline constexpr int no_file = 1;        // the file does not exist (count 1)
inline constexpr int empty_file = 2;     // no non-blank line; the file was archived (count 1)
inline constexpr int cache_failed = 4;   // staff, station or courier cache does not open; file stays
inline constexpr int line_count = 6;     // before the first line: the number of lines
inline constexpr int failed = 7;         // the local database failed (not a bad line: those are code 11)
inline constexpr int finished = 9;       // the last report of every run
inline constexpr int shipped = 8;        // end of out.txt, fj.txt, bagin.txt, bags.txt: records written
inline constexpr int arrived = 28;       // end of inc.txt, dj.txt
inline constexpr int delivered = 29;     // end of pj.txt
inline constexpr int signed_off = 31;    // end of pod.txt
inline constexpr int not_archived = 10;  // records written, but the file could not be moved into txt\;
                                         // it stays (collecting it again adds nothing twice)
inline constexpr int bad_lines = 11;     // after the end code: lines left out (count), named by
                                         // bad_lines_text()
}  // namespace shouji_code

class tt_shoujithread : public WorkerThread {
    Q_OBJECT
public:
    // `file_name` as the window looks for it ("fj.txt" ...; matched without
    // regard to case in `app_folder`), `local_path` the local database file.
    // The thread is not started: connect the signals, then start(). Own it
    // with WorkerPtr and give no parent (the parent would delete it twice).
    tt_shoujithread(const QString& file_name, const QString& app_folder, const QString& local_path,
                    QObject* parent_window = nullptr);
    ~tt_shoujithread() override;

    const QString& file_name() const { return file_name_; }
    // Read by the window while the thread waits after a code.
    int written() const { return outcome_.written; }
    // Why a run failed (code 4, 7 or 10): the line and the reason, for a log
    // or the message's detail.
    QString error_text() const { return outcome_.error; }
    // The lines left out and why (code 11), read while the thread waits.
    QString bad_lines_text() const { return scanfile::bad_lines_text(outcome_); }
    const scanfile::CollectOutcome& outcome() const { return outcome_; }

signals:
    // Posted from the thread; after codes 1, 2, 4, 7, 10, 11 and the end
    // codes 8, 28, 29, 31 the thread waits until the window calls resume().
    // Code 9 comes last; the thread then ends.
    void scan_import_status(int code, int count);
    // The 1-based number of the line just written (now and then for a long
    // file, always for the last one).
    void scan_import_position(int line);

protected:
    void run() override;
    bool event(QEvent* e) override;

private:
    const QString file_name_;
    const QString app_folder_;
    const QString local_path_;
    scanfile::CollectOutcome outcome_;
};
