#include "convert/rtf_to_html.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>

#include "convert/rtf_format.h"
#include "convert/rtf_plain_text.h"
#include "convert/rtf_html_writer.h"
#include "convert/rtf_reader.h"
#include "convert/rtf_state.h"

namespace nv {

Tr2hOptions ParseRtfOptions(const std::vector<std::string>& options) {
  Tr2hOptions result;
  for (const std::string& option : options) {
    if (option == "noFonts") result.noFonts = true;
    if (option == "optimize") result.optimize = true;
    if (option == "onlyDefiniteOpt") result.onlyDefiniteOpt = true;
  }
  return result;
}

namespace {

class StringSink : public RtfLineSink {
 public:
  void WriteLine(std::string_view line) override {
    text.append(line);
    text.append("\r\n");
  }
  std::string text;
};

class FileSink : public RtfLineSink {
 public:
  explicit FileSink(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) throw ERtfFileError("Die Datei \"" + path + "\" kann nicht erstellt werden.");
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  }
  ~FileSink() override {
    if (file_) std::fclose(file_);
  }
  void WriteLine(std::string_view line) override {
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fwrite("\r\n", 1, 2, file_) != 2) {
      Fail();
    }
  }
  void Close() {
    const int result = std::fclose(file_);
    file_ = nullptr;
    if (result != 0) Fail();
  }

 private:
  [[noreturn]] void Fail() { throw ERtfFileError("Fehler beim Schreiben der Datei \"" + path_ + "\"."); }
  std::string path_;
  std::FILE* file_;
};

void Convert(std::string rtf, const std::vector<std::string>& options, RtfLineSink& sink) {
  Tr2hState state;
  state.options = ParseRtfOptions(options);
  Tr2hWriter writer(state, sink);
  writer.PrepareCleaning();
  Tr2hFormat top;
  ResetFormat(top, Tr2hReset::All);
  writer.WriteHead();
  Tr2hReader reader(std::move(rtf), state, writer);
  try {
    reader.Run(top);
  } catch (const ERtfToHtml&) {
    writer.WriteTail(top);
    throw;
  }
  writer.WriteTail(top);
}

// Like Convert, but an error of the reader ends the body with the rest of the
// input as plain paragraphs instead of leaving the converter.
std::string ConvertSalvaging(std::string rtf, RtfLineSink& sink) {
  Tr2hState state;
  Tr2hWriter writer(state, sink);
  writer.PrepareCleaning();
  Tr2hFormat top;
  ResetFormat(top, Tr2hReset::All);
  writer.WriteHead();
  Tr2hReader reader(std::move(rtf), state, writer);
  std::string error;
  try {
    reader.Run(top);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    error = e.what();
    if (error.empty()) error = "Unbekannter Fehler beim Umwandeln des RTF-Textes.";
  }
  writer.FinishBody(top);
  if (!error.empty()) {
    for (const std::string& paragraph : RtfPlainHtmlParagraphs(reader.Rest())) {
      writer.WriteRawLine("<P>" + paragraph + "</P>");
    }
  }
  writer.WriteFrameEnd();
  return error;
}

}  // namespace

void RtfToHtml(const std::string& inputFile, const std::string& outputFile, const std::vector<std::string>& options) {
  std::ifstream in(inputFile, std::ios::binary);
  if (!in) throw ERtfFileError("Die Datei \"" + inputFile + "\" kann nicht geöffnet werden.");
  std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ERtfFileError("Die Datei \"" + inputFile + "\" kann nicht gelesen werden.");
  FileSink sink(outputFile);
  Convert(std::move(rtf), options, sink);
  sink.Close();
}

std::string RtfToHtmlString(std::string_view rtf, const std::vector<std::string>& options) {
  StringSink sink;
  Convert(std::string(rtf), options, sink);
  return std::move(sink.text);
}

}  // namespace nv

namespace nv {

RtfBodyResult RtfToHtmlSalvaged(std::string_view rtf) { return RtfToHtmlSalvagedMoving(std::string(rtf)); }

RtfBodyResult RtfToHtmlSalvagedMoving(std::string rtf) {
  StringSink sink;
  sink.text.reserve(rtf.size() * 3 + 512);  // the HTML of a mail is rarely more than three times its RTF
  RtfBodyResult result;
  result.error = ConvertSalvaging(std::move(rtf), sink);
  result.html = std::move(sink.text);
  return result;
}

}  // namespace nv
