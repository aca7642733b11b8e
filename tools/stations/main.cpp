// vantrel-stations DATABASE OUT.tsv: converts the GNU dbm station database into the station table we ship
// (data/stations.tsv). Every record must decode; one that does not stops the conversion, since it would
// mean the database's layout is not the one this tool reads.
#include <gdbm.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tools/stations/station_db_record.h"

namespace {

// More stations than there are index numbers means the file is not what we think it is.
constexpr std::size_t kMaxRecords = 100000;

struct DatabaseCloser {
    void operator()(GDBM_FILE file) const { gdbm_close(file); }
};

struct DatumFree {
    void operator()(char* bytes) const { std::free(bytes); }
};
using DatumBytes = std::unique_ptr<char, DatumFree>;

std::string_view viewOf(const datum& d) {
    return std::string_view(d.dptr, d.dptr ? static_cast<std::size_t>(d.dsize) : 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantrel-stations DATABASE OUT.tsv\n");
        return 2;
    }
    const std::unique_ptr<gdbm_file_info, DatabaseCloser> database(
        gdbm_open(argv[1], 0, GDBM_READER | GDBM_NOLOCK, 0, nullptr));
    if (!database) {
        std::fprintf(stderr, "vantrel-stations: %s: %s\n", argv[1], gdbm_strerror(gdbm_errno));
        return 1;
    }

    std::vector<StationDbRecord> records;
    datum key = gdbm_firstkey(database.get());
    while (key.dptr != nullptr) {
        const DatumBytes keyBytes(key.dptr);
        const datum value = gdbm_fetch(database.get(), key);
        const DatumBytes valueBytes(value.dptr);
        const std::optional<StationDbRecord> record = DecodeStationDbRecord(viewOf(key), viewOf(value));
        if (!record || records.size() == kMaxRecords) {
            std::fprintf(stderr, "vantrel-stations: %s: record %zu does not have the expected layout\n",
                         argv[1], records.size() + 1);
            return 1;
        }
        records.push_back(*record);
        key = gdbm_nextkey(database.get(), key);
    }
    if (gdbm_errno != GDBM_NO_ERROR && gdbm_errno != GDBM_ITEM_NOT_FOUND) {
        std::fprintf(stderr, "vantrel-stations: %s: %s\n", argv[1], gdbm_strerror(gdbm_errno));
        return 1;
    }

    const std::string table = WriteStationTable(std::move(records));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(table.data(), static_cast<std::streamsize>(table.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "vantrel-stations: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
