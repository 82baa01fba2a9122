#pragma once
// What the system asks of the machine it runs on, behind an interface so that
// tests can give fixed answers: the computer name (ini sections of the new
// products carry it), the first IPv4 address ("localhost" is replaced by it),
// PATH, the documents folders and the running program's file.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nv {

class Environment {
 public:
  virtual ~Environment() = default;

  // The computer's network name (windows-1252), as the system reports it.
  virtual std::string ComputerName() const = 0;
  // The first IPv4 address of the computer in dotted decimal form; nothing
  // when there is none.
  virtual std::optional<std::string> FirstIPv4Address() const = 0;
  // An environment variable (UTF-8); empty when not set.
  virtual std::string Variable(const std::string& name) const = 0;
  // The folders of PATH in order (split at ":"; empty entries dropped).
  std::vector<std::filesystem::path> SearchPath() const;
  // The current user's documents folder (it may not exist).
  virtual std::filesystem::path UserDocumentsFolder() const = 0;
  // The folder all users share for documents; nothing when the system has none.
  virtual std::optional<std::filesystem::path> CommonDocumentsFolder() const = 0;
  // The running program's file, and a per-user folder for the files the
  // program would keep next to itself when that folder is not writable.
  virtual std::filesystem::path ExecutableFile() const = 0;
  virtual std::filesystem::path UserDataFolder() const = 0;
};

// The real machine.
class SystemEnvironment : public Environment {
 public:
  struct Options {
    std::optional<std::string> computerName;  // --computer-name
    std::optional<std::filesystem::path> commonDocuments;  // e.g. a Wine prefix's Public/Documents
    // Replaces the address lookup (tests, or a fixed address).
    std::function<std::optional<std::string>()> ipv4Lookup;
  };
  SystemEnvironment();
  explicit SystemEnvironment(Options options);

  std::string ComputerName() const override;
  std::optional<std::string> FirstIPv4Address() const override;
  std::string Variable(const std::string& name) const override;
  std::filesystem::path UserDocumentsFolder() const override;
  std::optional<std::filesystem::path> CommonDocumentsFolder() const override;
  std::filesystem::path ExecutableFile() const override;
  std::filesystem::path UserDataFolder() const override;

 private:
  Options options_;
};

// The first IPv4 address as the system finds it: the host name resolved to
// IPv4 (first result), else the first interface that is up and not loopback.
std::optional<std::string> LookUpFirstIPv4Address();

// Fixed answers for tests; every field is public.
class FakeEnvironment : public Environment {
 public:
  std::string computerName = "TESTPC";
  std::optional<std::string> ipv4 = std::string("127.0.0.1");
  std::map<std::string, std::string> variables;
  std::filesystem::path userDocuments = "/tmp/nv-fake-documents";
  std::optional<std::filesystem::path> commonDocuments;
  std::filesystem::path executable = "/tmp/nv-fake-bin/tk7import";
  std::filesystem::path userData = "/tmp/nv-fake-userdata";

  std::string ComputerName() const override { return computerName; }
  std::optional<std::string> FirstIPv4Address() const override { return ipv4; }
  std::string Variable(const std::string& name) const override {
    auto it = variables.find(name);
    return it == variables.end() ? std::string() : it->second;
  }
  std::filesystem::path UserDocumentsFolder() const override { return userDocuments; }
  std::optional<std::filesystem::path> CommonDocumentsFolder() const override { return commonDocuments; }
  std::filesystem::path ExecutableFile() const override { return executable; }
  std::filesystem::path UserDataFolder() const override { return userData; }
};

}  // namespace nv
