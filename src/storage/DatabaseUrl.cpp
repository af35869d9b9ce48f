#include "storage/DatabaseUrl.h"

#include <filesystem>
#include <utility>
#include <system_error>

#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr const char* kForms =
    "use postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME, sqlite:PATH, or nothing for the default";

// Where the password of SCHEME://USER:PASSWORD@HOST... lies: {start, length},
// length 0 when there is none.
std::pair<size_t, size_t> PasswordSpan(const std::string& text)
{
    const size_t scheme = text.find("://");
    if (scheme == std::string::npos)
        return {0, 0};
    const size_t start = scheme + 3;
    const size_t at = text.rfind('@', text.find('/', start));
    const size_t colon = text.find(':', start);
    if (at == std::string::npos || at < start || colon == std::string::npos || colon > at)
        return {0, 0};
    return {colon + 1, at - colon - 1};
}

// A message never shows the password, neither in the text nor where the reason repeats it.
bool Fail(std::string& error, const std::string& text, std::string why)
{
    const auto [start, length] = PasswordSpan(text);
    std::string shown = text;
    if (length > 0) {
        const std::string password = text.substr(start, length);
        shown.replace(start, length, "***");
        for (size_t at = why.find(password); at != std::string::npos; at = why.find(password, at + 3))
            why.replace(at, length, "***");
    }
    error = "'" + shown + "' is not a database URL (" + why + "); " + kForms;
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

std::string DatabaseTarget::key() const
{
    if (kind == Kind::Postgres)
        return display();
    // The path is bytes as the system gives them; std::filesystem keeps them so.
    std::error_code ignored;
    std::filesystem::path file = std::filesystem::absolute(path, ignored);
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(file, ignored);
    if (!resolved.empty())
        file = resolved;
    return "sqlite:" + file.lexically_normal().string();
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
