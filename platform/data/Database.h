#pragma once
// A database: an embedded SQLite file (the default: a report and its data travel as two files) or
// a PostgreSQL server. It lists its tables and views and runs the queries of SqlDataset; a session
// only ever reads.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Cp1252.h"
#include "platform/core/Variant.h"
#include "platform/data/Field.h"
#include "platform/data/SqlValue.h"

namespace tessaly::data {

// A query parameter, written ":name" in the SQL text.
struct SqlParam {
    AnsiString name;  // without the colon
    Variant value;
};

// The records of one query, reached by their 0-based index.
class SqlCursor {
public:
    virtual ~SqlCursor() = default;
    const std::vector<FieldDef>& Fields() const { return fields_; }
    // Makes the record at `index` current; false when there is none, and the current record
    // stays. EDatabaseError with the database's message when reading fails.
    virtual bool MoveTo(int index) = 0;
    virtual int Count() = 0;
    // A value of the current record, valid until the cursor moves; Null without a current record.
    virtual SqlValue Value(int column) const = 0;

protected:
    std::vector<FieldDef> fields_;
};

class Database {
public:
    struct Table {
        AnsiString name;
        bool view = false;
        bool operator==(const Table&) const = default;
    };

    virtual ~Database() = default;

    // `source` (UTF-8) is a SQLite file, which must exist, or a PostgreSQL URI:
    // postgresql://USER@/DBNAME?host=/SOCKET/DIR or postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME
    // (other query parameters go to the server's client library as they are). EDatabaseError with
    // the database's message when it cannot be opened.
    static std::shared_ptr<Database> Open(const std::string& source);

    // The tables and views, in the byte order of their names.
    virtual std::vector<Table> Tables() = 0;
    // Runs one SQL statement (cp1252) with its ":name" parameters bound; parameters the statement
    // does not name are left out, names without a value are null. EDatabaseError with the
    // database's message.
    virtual std::unique_ptr<SqlCursor> Query(const AnsiString& sql, const std::vector<SqlParam>& params) = 0;
    // A table or view name as SQL text, in double quotes.
    static AnsiString QuoteName(const AnsiString& name);

protected:
    static void SortTables(std::vector<Table>& tables);
};

}  // namespace tessaly::data
