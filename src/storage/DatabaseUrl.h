#pragma once
// Which records database to use: the text of VR60_DB or --db.
//   ""                                          the default SQLite file (DefaultDatabasePath)
//   sqlite:PATH                                 another SQLite file
//   postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME   a shared PostgreSQL database

#include <string>

struct DatabaseTarget {
    enum class Kind { DefaultSqlite, Sqlite, Postgres };
    Kind kind = Kind::DefaultSqlite;
    std::string path;   // SQLite
    std::string user, password, host, database;   // PostgreSQL
    int port = 5432;
    std::string invalid;   // set: the configured text did not parse, and this says why


    bool shared() const { return kind == Kind::Postgres; }
    // For messages: the file, or the URL without its password.
    std::string display() const;
    // Which database this is, whatever way it was written: "sqlite:" with the
    // absolute path (".", ".." and symbolic links resolved), or the URL without
    // its password. It parses back with ParseDatabaseUrl.
    std::string key() const;
};

// The default: records.sqlite in the user's data folder for this program
// ($XDG_DATA_HOME/TRAXELO/VR40LINK on Linux).
std::string DefaultDatabasePath();

// False with a sentence in `error` when the text is not one of the forms above.
bool ParseDatabaseUrl(const std::string& text, DatabaseTarget& target, std::string& error);
