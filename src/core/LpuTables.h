#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fssreg {

class DbfField;
class DbfTable;

// The two organisation lookup tables beside the program: dBase tables in the
// Windows code page, read and written by the FSS file #1 load and filled in by
// the staff through the dictionary's editors.
//
// LPU_dictionary.dbf, the LPU dictionary: one row per organisation name as FSS writes it.
//   NAME    C 254  the name as it appears in FSS files (a load adds every name it cannot resolve)
//   ID      C 10   the register's lpu.lpu_id, typed in by the staff; blank until then
//                  (a dictionary of an older installation keeps it as a number, N)
// LPU_badname_array.dbf, the bad-name list: what one load resolved through the dictionary.
//   NAME    C 150  the register's full name of the organisation (lpu.fname)
//   B_NAME  C 254  the name from the file
inline constexpr const char* kLpuDictionaryFile = "LPU_dictionary.dbf";
inline constexpr const char* kLpuBadNameFile = "LPU_badname_array.dbf";
inline constexpr const char* kLpuNameField = "NAME";
inline constexpr const char* kLpuIdField = "ID";
inline constexpr const char* kLpuBadNameField = "B_NAME";
inline const std::vector<std::string> kLpuDictionaryFields = {"NAME;C;254;0", "ID;C;10;0"};
inline const std::vector<std::string> kLpuBadNameFields = {"NAME;C;150;0", "B_NAME;C;254;0"};

// Points `table` (closed) at `file` in `dir`, in the Windows code page.
void BindLpuTable(DbfTable& table, const std::string& dir, const char* file);

// How dictionary names are compared: the name as a NAME field of `width`
// keeps it, trimmed and upper-cased. The load and the editors find a name alike.
std::string LpuDictionaryKey(const std::string& name, uint32_t width);

// The ID of the dictionary's current row as typed, trimmed; empty when blank
// (a blank number of an older dictionary too, which is never organisation 0).
std::string LpuDictionaryId(const DbfField& idField);

// The register organisation (lpu.lpu_id, a small integer) a typed ID names;
// nullopt for anything that cannot be one.
std::optional<int> LpuRegisterId(const std::string& id);

}  // namespace fssreg
