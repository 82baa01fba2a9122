// Creates a development target database: the schema of the new products'
// shared database (schema/target.sql), default character set ISO8859_1,
// owned by the given user. Embedded for a bare path, through a server for
// "--server HOST". The password comes from NV_DB_PASSWORD, never from the
// command line.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "db/fb_client.h"
#include "db/sql_script.h"
#include "platform/program_version.h"

namespace {

// Installed, the schema lies in share/tk7import beside the program's bin
// folder; in the build tree it is the source tree's.
std::string DefaultSchema() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "tk7import" / "target.sql";
    if (std::filesystem::exists(installed, ec)) return installed.string();
  }
  return NV_DEFAULT_SCHEMA;
}

// Asked for (--help): on standard output, exit 0; else a refused call.
int Usage(bool asked = false) {
  (asked ? std::cout : std::cerr) << "Aufruf: nv-createdb [--server HOST] [--user NAME] [--schema DATEI] [--async-writes] DATENBANK\n"
               "  Legt eine Zieldatenbank mit dem Entwicklungsschema an.\n"
               "  Ohne --server wird die Datei eingebettet (ohne Server) angelegt.\n"
               "  --async-writes legt eine Probedatenbank ohne erzwungenes Schreiben an\n"
               "  (schneller, aber nicht absturzsicher; nie für echte Daten).\n"
               "  Das Passwort kommt aus der Umgebungsvariablen NV_DB_PASSWORD.\n"
               "  --version zeigt die Version des Programms.\n";
  return asked ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string server, user = "NORVANE03", schema = DefaultSchema(), database;
  bool asyncWrites = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(a + " braucht einen Wert");
      return argv[++i];
    };
    try {
      if (a == "--server") server = value();
      else if (a == "--user") user = value();
      else if (a == "--schema") schema = value();
      else if (a == "--async-writes") asyncWrites = true;
      else if (a == "--help" || a == "-h") return Usage(true);
      else if (a == "--version") {
        std::cout << nv::VersionText("nv-createdb");
        return 0;
      }
      else if (!a.empty() && a[0] == '-') return Usage();
      else database = a;
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 2;
    }
  }
  if (database.empty()) return Usage();

  std::ifstream in(schema, std::ios::binary);
  if (!in) {
    std::cerr << "Das Schema " << schema << " kann nicht gelesen werden.\n";
    return 1;
  }
  std::stringstream script;
  script << in.rdbuf();

  nv::fb::AttachParams p;
  p.database = server.empty() ? database : server + ":" + database;
  p.user = user;
  p.createWithAsyncWrites = asyncWrites;
  if (const char* pw = std::getenv("NV_DB_PASSWORD")) p.password = pw;
  try {
    auto att = nv::fb::Attachment::Create(p);
    nv::RunSqlScript(*att, script.str());
    att->Detach();
  } catch (const std::exception& e) {
    std::cerr << "Die Datenbank " << p.database << " konnte nicht angelegt werden:\n" << e.what() << "\n";
    return 1;
  }
  std::cout << "Datenbank angelegt: " << p.database << "\n";
  return 0;
}
