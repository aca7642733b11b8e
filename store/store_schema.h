#pragma once

// The store's file: its schema, how a new one is made, and how an existing one is recognised and brought up
// to date. Included by store/*.cpp alone.

#include <string>

#include "store/sqlite_handle.h"

namespace store_detail {

/// Opens the store at `path` as ObservationStore's constructor says: created whole when missing (ReadWrite),
/// else checked to be ours (application id, schema version) before anything is written, migrated to
/// kStoreSchemaVersion (ReadWrite), and set to WAL with synchronous=NORMAL. Throws StoreError.
Database OpenStoreDatabase(const std::string& path, ObservationStore::Access access);

}  // namespace store_detail
