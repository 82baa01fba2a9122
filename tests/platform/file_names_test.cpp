#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace nv {
namespace {

TEST(FileNames, CompareWithoutRegardToCase) {
  EXPECT_TRUE(FileNamesEqualIgnoringCase("KUNDEN.DB", "Kunden.db"));
  EXPECT_TRUE(FileNamesEqualIgnoringCase("ÄRGER.DB", "ärger.db"));
  EXPECT_FALSE(FileNamesEqualIgnoringCase("Kunden.db", "Kunden.dbx"));
  EXPECT_FALSE(FileNamesEqualIgnoringCase("Kunden.mb", "Kunden.db"));
}

TEST(FileNames, FindsAFileSpelledInAnotherCase) {
  const auto dir = std::filesystem::temp_directory_path() / ("nv_fn_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "KUNDEN.DB") << "x";
  EXPECT_EQ(FindFileIgnoringCase(dir, "Kunden.db"), dir / "KUNDEN.DB");
  EXPECT_EQ(FindFileIgnoringCase(dir, "KUNDEN.DB"), dir / "KUNDEN.DB");
  EXPECT_FALSE(FindFileIgnoringCase(dir, "Kunden.mb"));
  EXPECT_FALSE(FindFileIgnoringCase(dir / "missing", "Kunden.db"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nv
