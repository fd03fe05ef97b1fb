#pragma once
// Small helpers shared by the DBF tests: file bytes, a fixed clock, a table
// made from a definition list.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbf/DbfClock.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"

namespace fssreg::test {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline uint32_t Le32(const std::string& b, size_t off) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[off])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[off + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[off + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[off + 3])) << 24;
}

inline uint16_t Le16(const std::string& b, size_t off) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[off]) | static_cast<unsigned char>(b[off + 1])
                                                                        << 8);
}

// Sets the layer's clock for the lifetime of the object.
class FixedDbfClock {
 public:
  explicit FixedDbfClock(DbfTime t) {
    DbfClock::Set([t] { return t; });
  }
  ~FixedDbfClock() { DbfClock::Set(nullptr); }
};

inline const std::vector<std::string>& SmoFile1Fields() {
  static const std::vector<std::string> fields = {"N_PP;N;11;0", "FAM;C;40;0",  "IM;C;40;0",    "OT;C;40;0",
                                                  "DR;D;0;0",    "D_INS;D;0;0", "DATA_NS;D;0;0"};
  return fields;
}

// Creates `dir/name` from a definition list; the table is left open.
inline void CreateTable(DbfTable& table, const std::string& dir, const std::string& name,
                        const std::vector<std::string>& fields) {
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  DbfTableCreator creator;
  creator.SetDBFTable(&table);
  creator.SetAutoOverwrite(true);
  creator.SetCreateFields(fields);
  creator.CreateTable();
}

}  // namespace fssreg::test
