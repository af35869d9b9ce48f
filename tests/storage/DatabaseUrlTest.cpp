// The records database's URL: the three forms, and every text that is none of them.

#include <gtest/gtest.h>

#include <filesystem>

#include "storage/DatabaseUrl.h"
#include "support/Files.h"
#include "support/WorkingFolder.h"

namespace {

TEST(DatabaseUrl, parsesTheThreeFormsAndRefusesEverythingElse)
{
    using K = DatabaseTarget::Kind;
    const struct {
        const char* text;
        bool ok;
        K kind;
        const char* display;   // or, for a refusal, part of the reason
    } cases[] = {
        {"postgresql://line:s3cret@db.local:6543/records", true, K::Postgres, "postgresql://line@db.local:6543/records"},
        {"postgresql://line@10.0.0.5/records", true, K::Postgres, "postgresql://line@10.0.0.5:5432/records"},
        {"postgresql://line@[::1]:5433/r", true, K::Postgres, "postgresql://line@::1:5433/r"},
        {"sqlite:/var/lib/vr60/line.sqlite", true, K::Sqlite, "/var/lib/vr60/line.sqlite"},
        {"sqlite:relative.db", true, K::Sqlite, "relative.db"},
        {"sqlite:", false, K::Sqlite, "no file"},
        {"mysql://a@b/c", false, K::Sqlite, "unknown scheme"},
        {"/home/ann/records.sqlite", false, K::Sqlite, "unknown scheme"},
        {"postgresql://db.local/records", false, K::Sqlite, "no user"},
        {"postgresql://line@/records", false, K::Sqlite, "no host"},
        {"postgresql://line@db.local", false, K::Sqlite, "no database name"},
        {"postgresql://line@db.local/", false, K::Sqlite, "no database name"},
        {"postgresql://line@db.local/a/b", false, K::Sqlite, "no database name"},
        {"postgresql://line@db.local:/records", false, K::Sqlite, "bad port"},
        {"postgresql://line@db.local:0/records", false, K::Sqlite, "bad port"},
        {"postgresql://line@db.local:99999/records", false, K::Sqlite, "not a database URL"},
        {"postgresql://line@db.local:54x/records", false, K::Sqlite, "not a database URL"},
        {"postgresql://line@db.local/records?sslmode=off", false, K::Sqlite, "unexpected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DatabaseTarget t;
        std::string error;
        ASSERT_EQ(ParseDatabaseUrl(c.text, t, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(t.kind, c.kind);
            EXPECT_EQ(t.display(), c.display);
        } else {
            EXPECT_NE(error.find(c.display), std::string::npos) << error;
            EXPECT_NE(error.find("postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME"), std::string::npos) << error;
        }
    }
    DatabaseTarget t;
    std::string error;
    ASSERT_TRUE(ParseDatabaseUrl("postgresql://line:s3cret@h/r", t, error));
    EXPECT_EQ(t.password, "s3cret");   // used, never shown
    ASSERT_TRUE(ParseDatabaseUrl("", t, error));
    EXPECT_EQ(t.kind, K::DefaultSqlite);
    EXPECT_EQ(t.path, DefaultDatabasePath());
}

TEST(DatabaseUrl, aRefusedUrlNeverShowsItsPassword)
{
    for (const char* text : {"postgresql://line:pw-s3cret@db.local:54x/records", "mysql://line:pw-s3cret@db/records",
                             "postgresql://line:pw-s3cret@db.local/records?sslmode=off",
                             "postgresql://line:pw-s3cret@db.local:99999/records"}) {
        SCOPED_TRACE(text);
        DatabaseTarget t;
        std::string error;
        EXPECT_FALSE(ParseDatabaseUrl(text, t, error));
        EXPECT_EQ(error.find("pw-s3cret"), std::string::npos) << error;
        EXPECT_NE(error.find("line:***@db"), std::string::npos) << error;
    }
}

TEST(DatabaseUrl, oneDatabaseHasOneKeyHoweverItsPathIsWritten)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink(dir.file("sub"), dir.file("link"));
    const WorkingFolder folder(dir.path);
    auto key = [](const std::string& text) {
        DatabaseTarget t;
        std::string error;
        EXPECT_TRUE(ParseDatabaseUrl(text, t, error)) << error;
        return t.key();
    };
    const std::string canonical = "sqlite:" + std::filesystem::canonical(dir.path).string() + "/sub/r.sqlite";
    for (const char* text : {"sqlite:sub/r.sqlite", "sqlite:./sub/r.sqlite", "sqlite:sub/../sub/r.sqlite", "sqlite:link/r.sqlite"})
        EXPECT_EQ(key(text), canonical) << text;
    EXPECT_EQ(key(canonical), canonical);
    EXPECT_NE(key("sqlite:sub/other.sqlite"), canonical);
    EXPECT_EQ(key("postgresql://line:s3cret@db.local/records"), "postgresql://line@db.local:5432/records");
}

} // namespace
