// QvSqliteChange <file> <sql>: runs sql on an SQLite file from a process of its own, as another program of
// the suite (an upgrade script, the task counter) changes a database a test's connection holds open.
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: QvSqliteChange <file> <sql>\n");
        return 2;
    }
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(argv[1], &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", h ? sqlite3_errmsg(h) : "out of memory");
        sqlite3_close(h);
        return 1;
    }
    sqlite3_busy_timeout(h, 10000);
    char* error = nullptr;
    const int rc = sqlite3_exec(h, argv[2], nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "%s\n", error ? error : sqlite3_errmsg(h));
    sqlite3_free(error);
    return sqlite3_close(h) == SQLITE_OK && rc == SQLITE_OK ? 0 : 1;
}
