#pragma once
// A scratch folder per test with helpers to lay out old and new product
// installations: files, a registry export and a fake environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/environment.h"
#include "platform/registry.h"
#include "platform/windows_paths.h"

namespace nv::test {

class WizardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() /
           (std::string("nv-wizard-") + info->test_suite_name() + "-" + info->name() + "-" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "c");
    paths.MapDrive("C:", root / "c");
    env.executable = root / "bin" / "ImportTK2NK";
    env.userDocuments = root / "docs";
    env.userData = root / "userdata";
    env.computerName = "BUEROPC";
    env.ipv4 = "192.0.2.7";
    std::filesystem::create_directories(root / "bin");
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // Writes a file below the root (relative path, "/" separators); text as bytes.
  std::filesystem::path Write(const std::string& relative, const std::string& bytes) {
    std::filesystem::path file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::filesystem::path MakeDir(const std::string& relative) {
    std::filesystem::create_directories(root / relative);
    return root / relative;
  }
  // Registry lines below a REGEDIT4 header.
  void LoadRegistry(const std::string& lines) { registry.LoadBytes("REGEDIT4\r\n\r\n" + lines); }

  std::filesystem::path root;
  Registry registry;
  PathMapper paths;
  FakeEnvironment env;
};

}  // namespace nv::test
