#pragma once

// The three levels of the pricing zones (o_hub_areafrm.h): a scheme
// (quote_area), the areas of a scheme (hub_area) and the destinations of an
// area (area_dest). Each level is one record class that saves through its
// procedure and keeps the list of that level.
//
// The lists are read here with bound SELECTs (the query functions below);
// the procedures' SELECT-text parameter is always sent empty and the
// server never runs one, so no typed code can change what a list reads.
//
// Usable without a window: fill the fields, then save(op) answers "1" saved
// (and mirrored into the list when it is open), "2" or "3" refused (see
// each class), or the error's text. The class prepares its procedure on
// the server data module's link unless prepare_proc() gave it another.

#include "dataclass.h"

#include <QString>
#include <QVariantList>

#include <memory>

class RecordSet;
class ServerLink;

namespace pricing_zones {

struct ListQuery {
    QString sql;
    QVariantList values;
};

// Codes compare without regard to case, as the procedures compare them.
// The schemes a station keeps.
ListQuery schemes_of_station(const QString& loc_code);
// Every column of the areas of a scheme, by area code.
ListQuery areas_of_scheme(const QString& scheme);
// Every column of the destinations of one area of a scheme, by code.
ListQuery destinations_of_area(const QString& scheme, const QString& area);
// The destinations of the master file that no area of the scheme holds:
// code as stano, name as station, and state.
ListQuery unzoned_destinations(const QString& scheme);

}  // namespace pricing_zones

// What the three classes share: the list of the level and the two verbs.
class ZoneLevel : public DataClass {
public:
    ~ZoneLevel() override;

    // The list of this level: the class's own, or the window's once
    // use_list() pointed it there (not owned then).
    RecordSet* list() const { return list_; }
    void use_list(RecordSet* list);

    // Prepares the procedure on `link`, where open_list() reads too: "1"
    // or the error's text.
    QString prepare_proc(ServerLink& link);
    // Closes the list and reads `query` into it: "1", or the error's text
    // (the list stays closed).
    QString open_list(const pricing_zones::ListQuery& query);
    // 1 add, 2 change, 3 delete (4 is taken as 1).
    QString save(int operation);

protected:
    ZoneLevel(const QString& procedure, ServerLink* link);

private:
    ServerLink* link_;
    std::unique_ptr<RecordSet> own_list_;
    RecordSet* list_;
};

// st_kestrova_insertquote_area20060810: "2" the code exists, "3" another
// scheme has the name.
class Tquote_area : public ZoneLevel {
public:
    explicit Tquote_area(ServerLink* link = nullptr);

    static inline const QString result_code_exists = QStringLiteral("2");
    static inline const QString result_name_exists = QStringLiteral("3");

    QString quoteno;
    QString quotename;
    QString loc_code;
    QString operator_;
    QString remark;
};

// st_kestrova_inserthub_area20060729: "2" the scheme has the area code,
// "3" another area of the scheme has the name.
class Thub_area : public ZoneLevel {
public:
    explicit Thub_area(ServerLink* link = nullptr);

    static inline const QString result_code_exists = QStringLiteral("2");
    static inline const QString result_name_exists = QStringLiteral("3");

    QString hub;
    QString area;
    QString areaname;
    QString operator_;
    QString loc_code;
};

// st_kestrova_insertarea_dest20060729: "2" the destination is in an area of
// the scheme already.
class Tarea_dest : public ZoneLevel {
public:
    explicit Tarea_dest(ServerLink* link = nullptr);

    static inline const QString result_duplicate = QStringLiteral("2");

    QString hub;
    QString area;
    QString ename;
    QString cname;
    QString operator_;
    QString loc_code;
};
