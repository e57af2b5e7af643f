#pragma once
/** @file A test database with the schema alone: the tables, views and procedures scripts, without the data
 *  script's demonstration. For tests whose fault needs no demonstration row: they seed the rows they read. */
#include "testsupport.h"
#include <QByteArray>
#include <QString>
#include <optional>

namespace qv::test {

/** A folder with the tables, views and procedures scripts and an empty data script, made once per process.
 *  Empty when it could not be made. */
QString SchemaOnlyScripts();

/** Points the schema runner at SchemaOnlyScripts() for the life of the object (a folder that does not exist
 *  when those could not be made, so that no build passes for one without the demonstration). */
class SchemaOnlyScope {
public:
    SchemaOnlyScope();
    ~SchemaOnlyScope();
    SchemaOnlyScope(const SchemaOnlyScope&) = delete;
    SchemaOnlyScope& operator=(const SchemaOnlyScope&) = delete;

private:
    QByteArray m_old;
    bool m_had = false;
};

namespace detail {
/** Holds the runner on the schema alone while the TestDatabase base is built, and lets go after. */
struct SchemaOnlyWhileBuilt {
    std::optional<SchemaOnlyScope> scope{std::in_place};
};
} // namespace detail

/** A fresh TestDatabase on backend holding the schema alone (ok() and error() as a TestDatabase's). */
class SchemaDatabase : private detail::SchemaOnlyWhileBuilt, public TestDatabase {
public:
    explicit SchemaDatabase(const QString& backend) : TestDatabase(backend, true) { scope.reset(); }
};

} // namespace qv::test
