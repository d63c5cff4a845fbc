#pragma once

// Common parameters: rows of the "common" cache file (typeno, valid_typeno,
// valid_value, param) that say what a setting is, for everything ("1OTHER")
// or for one value of one kind (valid_typeno "STAT_CW" and a settlement
// station). The file is read again at every lookup, so a fresh download
// takes effect at once. GUI thread only.

#include <QString>

#include <memory>

class RecordSet;

class Tjb_base_getcommon {
public:
    Tjb_base_getcommon();
    ~Tjb_base_getcommon();
    Tjb_base_getcommon(const Tjb_base_getcommon&) = delete;
    Tjb_base_getcommon& operator=(const Tjb_base_getcommon&) = delete;

    // The one instance of the program, made at its first use.
    static Tjb_base_getcommon& shared();

    QString file_name;

    // `result` becomes the trimmed param of the first row, in file order,
    // whose typeno is `name` (the record set's filter rules: without regard
    // to case) and which is either valid for exactly this kind and value or
    // is a "1OTHER" row; so a "1OTHER" row before the exact one wins. Empty
    // when no row applies, and when the file is missing or cannot be read
    // (callers expect a text, and "nothing applies" is what they handle).
    void get_param(const QString& name, const QString& valid_typeno, QString& result, const QString& valid_value);

private:
    std::unique_ptr<RecordSet> query_;
};

// The shared instance's get_param on datas/common.cache of the application
// folder.
void common_param(const QString& name, const QString& valid_typeno, const QString& valid_value, QString& result);
