// rtf2html FILE [OUTPUT] [OPTION...]: converts an RTF file as the mail import
// does. Without OUTPUT the HTML goes to the terminal in UTF-8; with OUTPUT it
// is written as the import stores it (windows-1252, CR LF).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/rtf_to_html.h"
#include "platform/cp1252.h"

int main(int argc, char** argv) {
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
    std::cout << nv::Cp1252ToUtf8(nv::RtfToHtmlString(rtf, options));
    return 0;
  } catch (const nv::Error& e) {
    std::cerr << "rtf2html: " << e.what() << "\n";
    return 1;
  }
}
