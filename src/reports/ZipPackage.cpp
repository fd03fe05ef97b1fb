/*
 * Loads every file of a zip archive into memory as name and bytes pairs and writes such a list
 * back as a new deflated archive. Read copies entries in index order, skipping folder entries and
 * refusing oversize ones. The lookup and edit methods search the list linearly by exact name, so
 * SetPart keeps an existing part's position. Write builds the archive under a random temporary
 * name beside the target. It renames that file over the target only after zip_close succeeds, and
 * removes the temporary file on any failure.
 */
#include "reports/ZipPackage.h"

#include <zip.h>

#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "reports/ReportError.h"

namespace fssreg::reports {

namespace {

// The largest part a template may hold: templates are a few kilobytes, so a
// larger part is a damaged or foreign file, not something to load into memory.
constexpr zip_uint64_t kMaxTemplatePart = 64u << 20;
// zlib's usual balance of size and speed (libzip would otherwise take 9, the
// slowest, for a few percent less).
constexpr zip_uint32_t kDeflateLevel = 6;

// Turns a libzip error code, as zip_open reports it, into its message; the zip_error_t is
// initialised and finalised locally.
std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string ArchiveErrorText(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

struct ArchiveCloser {
  // zip_discard closes without writing anything, so an archive dropped on an error path leaves no
  // output; Write calls zip_close itself and then releases the pointer.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// A free name beside `target` for the file being written: ".<name>.<random>.part".
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target, std::mt19937_64& random) {
  // The leading dot hides the file on Unix-like systems; the random number below 10^9 makes
  // clashes rare, and Write draws a new name when one happens.
  return target.parent_path() /
         ("." + target.filename().string() + "." + std::to_string(random() % 1000000000) + ".part");
}

}  // namespace

ZipPackage ZipPackage::Read(const std::string& path) {
  int code = 0;
  Archive archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
  if (!archive) {
    // Both codes mean the file exists but is not a readable zip, so it is reported in the
    // program's own words.
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS) throw ReportError("это не архив книги (не zip)");
    throw ReportError(ZipErrorText(code));
  }
  ZipPackage package;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), i, 0, &stat) != 0) throw ReportError(ArchiveErrorText(archive.get()));
    const std::string name = stat.name;
    // A name ending in '/' is a directory entry with no data.
    if (name.empty() || name.back() == '/') continue;  // a folder entry
    // Checked before allocating, so a damaged size field cannot make the string below huge: 64 MiB
    // at most.
    if (stat.size > kMaxTemplatePart) throw ReportError("часть " + name + " слишком велика");
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive.get(), i, 0), zip_fclose);
    if (!file) throw ReportError(name + ": " + ArchiveErrorText(archive.get()));
    std::string bytes(stat.size, '\0');
    // A short read, such as from a truncated entry, is an error rather than a part padded with
    // zero bytes.
    if (zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
      throw ReportError(name + ": " + zip_error_strerror(zip_file_get_error(file.get())));
    package.parts_.emplace_back(name, std::move(bytes));
  }
  return package;
}

bool ZipPackage::Has(std::string_view name) const {
  for (const auto& part : parts_)
    if (part.first == name) return true;
  return false;
}

const std::string& ZipPackage::Part(std::string_view name) const {
  for (const auto& part : parts_)
    if (part.first == name) return part.second;
  throw ReportError("нет части " + std::string(name));
}

void ZipPackage::SetPart(std::string_view name, std::string bytes) {
  for (auto& part : parts_) {
    if (part.first == name) {
      part.second = std::move(bytes);
      return;
    }
  }
  parts_.emplace_back(std::string(name), std::move(bytes));
}

void ZipPackage::RemovePart(std::string_view name) {
  // Removes every part of that name; an absent name is ignored.
  std::erase_if(parts_, [&](const auto& part) { return part.first == name; });
}

void ZipPackage::Write(const std::string& path) const {
  const std::filesystem::path target(path);
  std::mt19937_64 random(std::random_device{}());
  std::filesystem::path temporary;
  Archive archive;
  // ZIP_EXCL fails with ZIP_ER_EXISTS when the name is taken, and then another name is drawn; any
  // other error, or a taken name on attempt 101, throws.
  for (int attempt = 0; !archive; ++attempt) {
    temporary = TemporaryPathFor(target, random);
    int code = 0;
    archive.reset(zip_open(temporary.string().c_str(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!archive && (code != ZIP_ER_EXISTS || attempt > 100)) throw ReportError(ZipErrorText(code));
  }
  // Discards the unfinished archive before removing whatever file it may have left, then throws.
  auto fail = [&](const std::string& reason) {
    archive.reset();
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    throw ReportError(reason);
  };
  for (const auto& [name, bytes] : parts_) {
    // Freep 0: the source reads the part's bytes in place, and libzip reads and compresses them
    // only in zip_close, so parts_ must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
    if (!source) fail(ArchiveErrorText(archive.get()));
    const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add failed, so the archive did not take ownership of the source and it is freed
      // here.
      zip_source_free(source);
      fail(ArchiveErrorText(archive.get()));
    }
    if (zip_set_file_compression(archive.get(), index, ZIP_CM_DEFLATE, kDeflateLevel) != 0)
      fail(ArchiveErrorText(archive.get()));
  }
  // zip_close writes and compresses everything; when it fails the archive is still open, and fail
  // discards it.
  if (zip_close(archive.get()) != 0) fail(ArchiveErrorText(archive.get()));
  archive.release();  // zip_close freed it
  std::error_code ec;
  // The temporary file sits in the target's folder so this is a rename within one filesystem,
  // which replaces an existing file at `path`.
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    const std::string reason = ec.message();
    // The rename's message is saved first because ec is reused for the removal.
    std::filesystem::remove(temporary, ec);
    throw ReportError(reason);
  }
}

}  // namespace fssreg::reports
