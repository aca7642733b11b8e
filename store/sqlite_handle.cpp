#include "store/sqlite_handle.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace store_detail {

Database::Database(const std::string& path, int flags, std::string_view what) {
    const int result = sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) {
        std::string reason = m_db != nullptr ? Reason(errno) : sqlite3_errstr(result);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError(std::string(what) + ": " + reason);
    }
    sqlite3_extended_result_codes(m_db, 1);
}

Database& Database::operator=(Database&& other) noexcept {
    std::swap(m_db, other.m_db);
    return *this;
}

Database::~Database() {
    // Every statement is finalised before its connection goes, so close does not fail for them.
    if (m_db != nullptr) sqlite3_close(m_db);
}

void Database::Execute(const char* sql, std::string_view what) const {
    errno = 0;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int failedCall = errno;
        throw StoreError(std::string(what) + ": " + Reason(failedCall));
    }
}

std::string Database::Reason(int failedCall) const {
    std::string reason = sqlite3_errmsg(m_db);
    // SQLite's words for a failed write ("disk I/O error") do not say that the disk is full or the file too
    // large; the system's reason does. SQLite keeps it for some failures only; else the failed call's errno
    // is the best there is.
    int system = sqlite3_system_errno(m_db);
    const int code = sqlite3_errcode(m_db) & 0xFF;
    if (system == 0 && (code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN))
        system = failedCall;
    if (system != 0) reason += std::string(" (") + std::strerror(system) + ")";
    return reason;
}

Statement::Statement(const Database& db, std::string_view sql, std::string_view what) : m_db(&db) {
    if (sqlite3_prepare_v3(db.Get(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_stmt, nullptr) != SQLITE_OK) {
        throw StoreError(std::string(what) + ": " + db.Reason(0));
    }
}

Statement& Statement::operator=(Statement&& other) noexcept {
    std::swap(m_db, other.m_db);
    std::swap(m_stmt, other.m_stmt);
    return *this;
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::BindInt(int index, std::int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }
void Statement::BindDouble(int index, double value) { sqlite3_bind_double(m_stmt, index, value); }
void Statement::BindText(int index, std::string_view text) {
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
void Statement::BindTextHeld(int index, std::string_view text) {
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}
void Statement::BindNull(int index) { sqlite3_bind_null(m_stmt, index); }
void Statement::BindOptionalInt(int index, const std::optional<std::int64_t>& value) {
    if (value) {
        BindInt(index, *value);
    } else {
        BindNull(index);
    }
}

bool Statement::Step(std::string_view what) {
    errno = 0;
    const int result = sqlite3_step(m_stmt);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    std::string reason = m_db->Reason(errno);
    sqlite3_reset(m_stmt);
    throw StoreError(std::string(what) + ": " + reason);
}

void Statement::Reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void Statement::ResetKeepingBindings() { sqlite3_reset(m_stmt); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
double Statement::Double(int column) const { return sqlite3_column_double(m_stmt, column); }
std::string_view Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (text == nullptr) return {};
    return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

}  // namespace store_detail
