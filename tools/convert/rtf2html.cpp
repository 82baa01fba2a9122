// rtf2html FILE [OUTPUT] [OPTION...]: converts an RTF file as the mail import
// does. Without OUTPUT the HTML goes to the terminal in UTF-8 (without
// options through the salvaging conversion of mail bodies, a reader error as
// a warning); with OUTPUT it is written as the converter writes files
// (windows-1252, CR LF).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/rtf_to_html.h"
#include "platform/cp1252.h"
#include "platform/program_version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << nv::VersionText("rtf2html");
    return 0;
  }
  if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << "Aufruf: rtf2html DATEI [AUSGABE] [noFonts|optimize|onlyDefiniteOpt ...]\n";
    return 0;
  }
  if (argc < 2) {
    std::cerr << "Aufruf: rtf2html DATEI [AUSGABE] [noFonts|optimize|onlyDefiniteOpt ...]\n";
    return 2;
  }
  const std::vector<std::string> options(argv + std::min(argc, 3), argv + argc);
  try {
    if (argc >= 3) {
      nv::RtfToHtml(argv[1], argv[2], options);
      return 0;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw nv::ERtfFileError(std::string("Die Datei \"") + argv[1] + "\" kann nicht geöffnet werden.");
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!options.empty()) {
      std::cout << nv::Cp1252ToUtf8(nv::RtfToHtmlString(rtf, options));
      return 0;
    }
    // Without options as the mail import converts a body: a reader error
    // keeps the rest of the text and is reported, not fatal.
    const nv::RtfBodyResult body = nv::RtfToHtmlSalvaged(rtf);
    std::cout << nv::Cp1252ToUtf8(body.html);
    if (!body.error.empty()) std::cerr << "rtf2html: Warnung: " << body.error << "\n";
    return 0;
  } catch (const nv::Error& e) {
    std::cerr << "rtf2html: " << e.what() << "\n";
    return 1;
  }
}
