#include "platform/environment.h"

#include <gtest/gtest.h>

#include <regex>

namespace nv {
namespace {

TEST(Environment, FakeAnswersAndPathSplitting) {
  FakeEnvironment env;
  env.variables["PATH"] = "/usr/local/bin::/usr/bin:";
  EXPECT_EQ(env.SearchPath(), (std::vector<std::filesystem::path>{"/usr/local/bin", "/usr/bin"}));
  EXPECT_EQ(env.FirstIPv4Address(), "127.0.0.1");
  EXPECT_EQ(env.Variable("NOPE"), "");
}

TEST(Environment, SystemTakesOptionsBeforeTheMachine) {
  SystemEnvironment::Options options;
  options.computerName = "BUERO-PC";
  options.ipv4Lookup = [] { return std::optional<std::string>("127.0.0.1"); };
  SystemEnvironment env(options);
  EXPECT_EQ(env.ComputerName(), "BUERO-PC");
  EXPECT_EQ(env.FirstIPv4Address(), "127.0.0.1");
  EXPECT_EQ(env.CommonDocumentsFolder(), std::nullopt);
  EXPECT_TRUE(env.ExecutableFile().is_absolute());
}

TEST(Environment, RealLookupGivesDottedDecimal) {
  SystemEnvironment env;
  EXPECT_FALSE(env.ComputerName().empty());
  EXPECT_EQ(env.ComputerName().find('.'), std::string::npos);
  if (auto ip = LookUpFirstIPv4Address()) {
    EXPECT_TRUE(std::regex_match(*ip, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << *ip;
  }
}

}  // namespace
}  // namespace nv
