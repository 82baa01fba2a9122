// html2txt FILE [OUTPUT]: the plain-text alternative of an HTML body. Without
// OUTPUT the text goes to the terminal in UTF-8; with OUTPUT it is written in
// windows-1252 with CR LF line ends, as the conversion request leaves it.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "convert/html_to_text.h"
#include "platform/cp1252.h"
#include "platform/program_version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << nv::VersionText("html2txt");
    return 0;
  }
  if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << "Aufruf: html2txt DATEI [AUSGABE]\n";
    return 0;
  }
  if (argc < 2) {
    std::cerr << "Aufruf: html2txt DATEI [AUSGABE]\n";
    return 2;
  }
  if (argc >= 3) {
    const int result = nv::RequestConversion(argv[1], argv[2]);
    if (result != nv::kConversionDone) std::cerr << "html2txt: Umwandlung fehlgeschlagen (" << result << ")\n";
    return result;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "html2txt: Die Datei \"" << argv[1] << "\" kann nicht geöffnet werden.\n";
    return 1;
  }
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text = nv::Cp1252ToUtf8(nv::HtmlToPlainText(html));
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  std::cout << out << "\n";
  return 0;
}
