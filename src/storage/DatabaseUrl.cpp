#include "storage/DatabaseUrl.h"

#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr const char* kForms =
    "use postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME, sqlite:PATH, or nothing for the default";

bool Fail(std::string& error, const std::string& text, const std::string& why)
{
    error = "'" + text + "' is not a database URL (" + why + "); " + kForms;
    return false;
}

} // namespace

std::string DefaultDatabasePath()
{
    // The folder of the program's settings ("TRAXELO/VR40LINK"), whichever of the
    // programs asks: they share the one database.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
           "/TRAXELO/VR40LINK/records.sqlite";
}

std::string DatabaseTarget::display() const
{
    if (!invalid.empty())
        return "(no database)";
    switch (kind) {
    case Kind::Postgres:
        return "postgresql://" + user + "@" + host + ":" + std::to_string(port) + "/" + database;
    default:
        return path;
    }
}

bool ParseDatabaseUrl(const std::string& text, DatabaseTarget& target, std::string& error)
{
    target = DatabaseTarget();
    if (text.empty()) {
        target.path = DefaultDatabasePath();
        return true;
    }
    if (text.rfind("sqlite:", 0) == 0) {
        target.kind = DatabaseTarget::Kind::Sqlite;
        target.path = text.substr(7);
        if (target.path.empty())
            return Fail(error, text, "no file after sqlite:");
        return true;
    }
    if (text.rfind("postgresql://", 0) != 0)
        return Fail(error, text, "unknown scheme");
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid())
        return Fail(error, text, url.errorString().toStdString());
    target.kind = DatabaseTarget::Kind::Postgres;
    target.user = url.userName().toStdString();
    target.password = url.password().toStdString();
    target.host = url.host().toStdString();
    const QString path = url.path();
    target.database = path.mid(1).toStdString();
    if (target.user.empty())
        return Fail(error, text, "no user");
    if (target.host.empty())
        return Fail(error, text, "no host");
    if (!path.startsWith(QLatin1Char('/')) || target.database.empty() || path.indexOf(QLatin1Char('/'), 1) >= 0)
        return Fail(error, text, "no database name");
    if (url.hasQuery() || url.hasFragment())
        return Fail(error, text, "unexpected ? or #");
    // QUrl takes ":" without digits as "no port"; a port must be a number 1..65535.
    const int port = url.port(-1);
    const std::string authority = text.substr(13, text.find('/', 13) - 13);
    if (port == 0 || (port < 0 && !authority.empty() && authority.back() == ':'))
        return Fail(error, text, "bad port");
    if (port > 0)
        target.port = port;
    return true;
}
