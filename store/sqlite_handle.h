#pragma once

// store/: the observation store, the only code that talks to SQLite. This header is the store's own: it
// is included by store/*.cpp alone, so that SQLite's header stays out of every other part.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/observation_store.h"

namespace store_detail {

/// An open SQLite connection, closed when it goes.
class Database {
  public:
    Database() = default;
    /// Opens `path` with SQLite's open flags. Throws StoreError with `what` and SQLite's reason.
    Database(const std::string& path, int flags, std::string_view what);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept : m_db(other.m_db) { other.m_db = nullptr; }
    Database& operator=(Database&& other) noexcept;
    ~Database();

    sqlite3* Get() const { return m_db; }
    /// Runs statements without results. Throws StoreError with `what` and SQLite's reason.
    void Execute(const char* sql, std::string_view what) const;
    /// SQLite's reason for the last failure, with the system's: "disk I/O error (File too large)". SQLite
    /// keeps the system's reason for some failures only; for the others `failedCall` (errno right after the
    /// call that failed, or 0) stands in.
    std::string Reason(int failedCall) const;

  private:
    sqlite3* m_db = nullptr;
};

/// A prepared statement, finalised when it goes. Values are bound, never written into the SQL.
class Statement {
  public:
    Statement() = default;
    Statement(const Database& db, std::string_view sql, std::string_view what);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) { other.m_stmt = nullptr; }
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    void BindInt(int index, std::int64_t value);
    void BindDouble(int index, double value);
    void BindText(int index, std::string_view text);
    /// Binds text that the caller keeps unchanged until the statement has been stepped and reset: no copy.
    void BindTextHeld(int index, std::string_view text);
    void BindNull(int index);
    void BindOptionalInt(int index, const std::optional<std::int64_t>& value);

    /// The next row: true while there is one, false when done. Throws StoreError with `what`.
    bool Step(std::string_view what);
    /// Resets for the next use, with the bindings cleared.
    void Reset();
    /// Resets for the next use, keeping the bindings: for a caller that binds every parameter each time.
    void ResetKeepingBindings();

    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    double Double(int column) const;
    std::string_view Text(int column) const;

  private:
    const Database* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace store_detail
