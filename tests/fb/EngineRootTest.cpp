/*
 * Tests of MakeSharedEngineRoot, which builds an engine root in a cache directory from a base
 * root. Its firebird.conf sets ServerMode = SuperClassic ahead of an include of the base's own
 * settings. The base's other files are reached through symbolic links, while the intl libraries
 * are real copies. The fixture fakes a base with placeholder files in one temporary directory and
 * keeps the cache in another. The tests check that a root is reused while the base is unchanged,
 * made anew when the base changes, and repaired when damaged. They also check that concurrent
 * makers end with one root, and that the running client's FIREBIRD variable points at such a root.
 */
#include "fb/EngineRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "fb/Connection.h"
#include "fixtures/TestRegister.h"

namespace fssreg::fb {
namespace {

namespace fs = std::filesystem;

// Returns the whole file as bytes. A file that cannot be opened gives an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream creates or truncates the file and closes it at the end of the statement.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// An engine root laid out as the Debian packages lay out theirs.
class EngineRoot : public ::testing::Test {
 protected:
  // Only the contents as distinct bytes matter. A later test rewrites libfbintl.so to show that a
  // changed engine gives a new root.
  void SetUp() override {
    Write(base_ / "firebird.conf", "UdfAccess = None\n");
    Write(base_ / "firebird.msg", "messages");
    Write(base_ / "plugins.conf", "plugins");
    fs::create_directories(base_ / "plugins");
    fs::create_directories(base_ / "intl");
    Write(base_ / "intl" / "libfbintl.so", "library");
    Write(base_ / "intl" / "fbintl.conf", "charsets");
  }

  // Lists only the top level of the cache, which holds one entry per root made.
  std::vector<std::string> CacheEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(cache_.Path())) names.push_back(e.path().filename().string());
    return names;
  }

  test::TempDir baseDir_, cache_;
  fs::path base_ = baseDir_.Path();
};

// Each search string carries a newline at both ends, so it matches whole lines and not text inside
// another key.
TEST_F(EngineRoot, SetsTheSharedModeBeforeTheEnginesOwnSettings) {
  const fs::path root = MakeSharedEngineRoot(base_, cache_.Path());
  const std::string conf = Read(root / "firebird.conf");
  // The engine takes a key's first value: the mode must come before the included file.
  const size_t mode = conf.find("\nServerMode = SuperClassic\n");
  const size_t include = conf.find("\ninclude " + (base_ / "firebird.conf").string() + "\n");
  ASSERT_NE(mode, std::string::npos) << conf;
  ASSERT_NE(include, std::string::npos) << conf;
  EXPECT_LT(mode, include);
  // The base itself, whose settings lack the mode line, does not count as a shared root.
  EXPECT_TRUE(IsSharedEngineRoot(root));
  EXPECT_FALSE(IsSharedEngineRoot(base_));
}

TEST_F(EngineRoot, LinksTheEnginesFilesAndCopiesItsCharacterSetLibraries) {
  const fs::path root = MakeSharedEngineRoot(base_, cache_.Path());
  // Each link must point at the absolute path in the base.
  for (const char* linked : {"firebird.msg", "plugins.conf", "plugins"}) {
    SCOPED_TRACE(linked);
    EXPECT_TRUE(fs::is_symlink(root / linked));
    EXPECT_EQ(fs::read_symlink(root / linked), base_ / linked);
  }
  // The engine refuses a character-set library reached through a symbolic link.
  EXPECT_FALSE(fs::is_symlink(root / "intl"));
  // The copies must match the base byte for byte.
  for (const char* copied : {"libfbintl.so", "fbintl.conf"}) {
    SCOPED_TRACE(copied);
    EXPECT_FALSE(fs::is_symlink(root / "intl" / copied));
    EXPECT_EQ(Read(root / "intl" / copied), Read(base_ / "intl" / copied));
  }
}

// With no base settings there is nothing to include, so the file holds the mode line and no
// include line.
TEST_F(EngineRoot, ABaseWithoutSettingsGetsTheModeAlone) {
  fs::remove(base_ / "firebird.conf");
  const std::string conf = Read(MakeSharedEngineRoot(base_, cache_.Path()) / "firebird.conf");
  EXPECT_NE(conf.find("ServerMode = SuperClassic\n"), std::string::npos);
  EXPECT_EQ(conf.find("include"), std::string::npos) << conf;
}

// A second call with the same base returns the same path and adds no cache entry. Once the
// library's bytes change, the next call gives another path whose copy holds the new bytes.
TEST_F(EngineRoot, IsMadeOnceAndMadeAnewWhenTheEngineChanges) {
  const fs::path first = MakeSharedEngineRoot(base_, cache_.Path());
  EXPECT_EQ(MakeSharedEngineRoot(base_, cache_.Path()), first);
  EXPECT_EQ(CacheEntries().size(), 1u);

  Write(base_ / "intl" / "libfbintl.so", "a newer library");
  const fs::path second = MakeSharedEngineRoot(base_, cache_.Path());
  EXPECT_NE(second, first);
  EXPECT_EQ(Read(second / "intl" / "libfbintl.so"), "a newer library");
}

// Rewriting the mode to Super damages the root. The next call rebuilds it at the same path instead
// of adding a second entry.
TEST_F(EngineRoot, ADamagedRootIsMadeAgain) {
  const fs::path root = MakeSharedEngineRoot(base_, cache_.Path());
  Write(root / "firebird.conf", "ServerMode = Super\n");
  EXPECT_EQ(MakeSharedEngineRoot(base_, cache_.Path()), root);
  EXPECT_TRUE(IsSharedEngineRoot(root));
  EXPECT_EQ(CacheEntries().size(), 1u);
}

// Eight threads race on one base and one cache. All must receive the same path, and the cache must
// still hold a single entry afterwards.
TEST_F(EngineRoot, ProcessesStartingTogetherFindOneWholeRoot) {
  std::vector<fs::path> roots(8);
  std::vector<std::thread> makers;
  for (auto& root : roots) makers.emplace_back([&] { root = MakeSharedEngineRoot(base_, cache_.Path()); });
  for (auto& t : makers) t.join();
  EXPECT_EQ(std::set<fs::path>(roots.begin(), roots.end()).size(), 1u);
  // No half-made root is left behind.
  EXPECT_EQ(CacheEntries().size(), 1u);
  EXPECT_TRUE(IsSharedEngineRoot(roots[0]));
}

// The client of this very process runs from a shared root, and so do the programs it starts.
TEST(EngineRootInUse, TheClientRunsFromASharedRoot) {
  // The variable is read only after a connection has been opened.
  test::TestRegister reg;
  Connection db;
  db.SetDatabaseName(reg.Path());
  db.Open();
  const char* root = std::getenv("FIREBIRD");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(IsSharedEngineRoot(root)) << root;
}

}  // namespace
}  // namespace fssreg::fb
