#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>

enum class Dialect { Sqlite, Postgres };

// Where the data lives: a SQLite file, or a PostgreSQL database.
struct DatabaseConfig {
    Dialect dialect = Dialect::Sqlite;
    QString sqlitePath;
    QString host;  // a folder (starting with "/") names PostgreSQL's socket folder
    int port = -1;
    QString user;
    QString password;
    QString name;
    QString options;  // libpq key=value pairs joined by ";"

    // `url` empty: SQLite file "nereva.db" in `dataDir`. "sqlite:FILE" (relative to dataDir)
    // or "postgresql://user:password@host:port/name?key=value&..." (also "postgres://"); a
    // "host" key names a socket folder. Throws ServiceError for anything else.
    static DatabaseConfig fromUrl(const QString& url, const QString& dataDir);
    // For the log: without the password.
    QString describe() const;
};

// One connection, used by the thread that opened it. Every statement with values is prepared
// once per connection and its values bound; failures throw ServiceError.
class Database {
public:
    Database(const DatabaseConfig& config, const QString& connectionName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const { return config_.dialect; }

    // The condition "column `column` of the row `alias` of `table` holds `needle`" (a plain
    // substring, no wildcards) and the value to bind to its "?". Served by the table's trigram
    // index where there is one: PostgreSQL's pg_trgm, or SQLite's FTS5 table `table`_search
    // for needles of three characters or more.
    struct Condition {
        QString sql;
        QVariant value;
    };
    Condition contains(const QString& table, const QString& alias, const QString& column,
                       const QString& needle);

    // Runs the prepared statement `sql` with `values` bound to its "?" in order; the returned
    // query is positioned before its first row and stays valid until `sql` runs again.
    QSqlQuery& run(const QString& sql, std::initializer_list<QVariant> values = {});
    QSqlQuery& run(const QString& sql, const QVariantList& values);
    // Inserts `rows` (each one value per column) with as few statements as the database takes;
    // `returning` (a column list) makes the query of each statement return those columns of
    // its rows, handed to `each` row by row.
    void insertRows(const QString& table, const QStringList& columns,
                    const QList<QVariantList>& rows, const QString& returning = {},
                    const std::function<void(const QSqlQuery&)>& each = {});

    // A statement without values (schema changes).
    void execute(const QString& sql);

    // A write transaction: SQLite takes the write lock at once (BEGIN IMMEDIATE), so two
    // writers wait for each other instead of failing half-way.
    void begin();
    void commit();
    void rollback();

    // Lets go of every statement's results. SQLite keeps reading from the snapshot of the
    // moment a statement started until its results are let go, so this ends every request.
    void finishAll();

private:
    QSqlQuery& prepared(const QString& sql);

    DatabaseConfig config_;
    QString connectionName_;
    QHash<QString, QSqlQuery> statements_;
    QHash<QString, QStringList> searchColumns_;  // SQLite: the columns of each FTS5 table
};

// Commits on commit(); rolls back when it goes without.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.begin(); }
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

// A null integer of the type a column expects.
QVariant nullableInt(bool isNull, int value);
