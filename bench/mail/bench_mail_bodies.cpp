// Speed of the two body conversions of the e-mail step alone, on the bodies
// of a generated installation: RTF to HTML for the RTF bodies, HTML to text
// for every HTML body outside the outbox (the converted RTF bodies among
// them), in MB of input per processor second, beside a plain copy of the
// same bytes as the yardstick.
//
// `--digest` prints a checksum of every output, and `--dump FILE` writes
// them all, so that two builds can be shown to convert byte for byte alike;
// `--extra FILE...` adds documents (".rtf" as RTF, anything else as HTML)
// together with cut-off and altered copies of them, which reach the
// readers' error and recovery paths.
//
//   bench_mail_bodies [--emails N] [--large-body-every N] [--seed N] [--digest] [--dump FILE] [--extra FILE...]

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/html_to_text.h"
#include "convert/rtf_to_html.h"
#include "sample_install/mail_messages.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Totals {
  double seconds = 0;
  double bytes = 0;
  int documents = 0;
};

class Outputs {
 public:
  explicit Outputs(const char* dumpFile) {
    if (dumpFile) dump_.open(dumpFile, std::ios::binary);
  }
  void Add(std::string_view kind, std::string_view text) {
    for (std::string_view part : {kind, std::string_view("\n"), text, std::string_view("\n\x1e\n")}) {
      for (unsigned char c : part) hash_ = (hash_ ^ c) * 1099511628211ull;
      if (dump_) dump_.write(part.data(), static_cast<std::streamsize>(part.size()));
    }
  }
  uint64_t Hash() const { return hash_; }

 private:
  uint64_t hash_ = 1469598103934665603ull;
  std::ofstream dump_;
};

template <typename F>
auto Timed(Totals& t, size_t bytes, F&& convert) {
  const double start = CpuSeconds();
  auto result = convert();
  t.seconds += CpuSeconds() - start;
  t.bytes += static_cast<double>(bytes);
  ++t.documents;
  return result;
}

void Convert(const std::string& format, std::string_view text, bool outbox, Totals& rtf, Totals& html,
             Outputs& out) {
  std::string body;
  if (format == "RTF") {
    nv::RtfBodyResult r = Timed(rtf, text.size(), [&] { return nv::RtfToHtmlSalvaged(text); });
    out.Add("html", r.html);
    out.Add("error", r.error);
    body = std::move(r.html);
  } else if (format == "HTM") {
    body = std::string(text);
  } else {
    return;
  }
  if (outbox) return;
  out.Add("text", Timed(html, body.size(), [&] { return nv::HtmlToPlainText(body); }));
}

// Cut-off and altered copies of a document, the same in every build.
std::vector<std::string> Variants(const std::string& doc) {
  std::vector<std::string> out{doc};
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 8) & 0xFFFFFF; };
  const size_t n = doc.size();
  for (int i = 0; i < 200 && n > 0; ++i) {
    std::string v = doc;
    switch (i % 4) {
      case 0: v.resize(next() % n); break;
      case 1: v[next() % n] = static_cast<char>(next() & 0xFF); break;
      case 2: v.erase(next() % n, 1 + next() % 16); break;
      default: {
        const size_t at = next() % n;
        static const char* const kBits[] = {"{", "}", "\\", "\\'", "\\u-4000?", "\\par ", "<", ">", "&",
                                           "<a href=x>", "</p>", "<![if x]>", "\xE4", "\xC3\xA4", "\\bin5 "};
        v.insert(at, kBits[next() % std::size(kBits)]);
      }
    }
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  nv::sample::MailContentOptions o;
  bool digest = false;
  const char* dumpFile = nullptr;
  std::vector<std::string> extra;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
    if (a == "--emails") o.EMails = next();
    else if (a == "--large-body-every") o.LargeBodyEvery = next();
    else if (a == "--seed") o.Seed = static_cast<uint64_t>(next());
    else if (a == "--digest") digest = true;
    else if (a == "--dump" && i + 1 < argc) dumpFile = argv[++i];
    else if (a == "--extra") while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) extra.push_back(argv[++i]);
    else {
      std::fprintf(stderr,
                   "bench_mail_bodies [--emails N] [--large-body-every N] [--seed N] [--digest] [--dump FILE] "
                   "[--extra FILE...]\n");
      return 2;
    }
  }
  const nv::sample::MailContentGenerator gen(
      o, [](int n) { return "U" + std::to_string(n); }, [](int n) { return "Konto" + std::to_string(n); },
      [](int n) { return std::to_string(n); });

  Totals rtf, html, copy;
  Outputs out(dumpFile);
  size_t sink = 0;
  for (int i = 0; i < o.EMails; ++i) {
    const nv::sample::EMailRecord m = gen.Mail(i);
    const std::string& text = m.Text;
    if (text.empty()) continue;  // an empty memo is no body
    sink += Timed(copy, text.size(), [&] { return std::string(text); }).size();
    Convert(m.Format, text, gen.TableOf(i) == 1, rtf, html, out);
  }
  Totals extraRtf, extraHtml;
  for (const std::string& file : extra) {
    std::ifstream in(file, std::ios::binary);
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool isRtf = file.size() > 4 && file.compare(file.size() - 4, 4, ".rtf") == 0;
    for (const std::string& v : Variants(doc)) Convert(isRtf ? "RTF" : "HTM", v, false, extraRtf, extraHtml, out);
  }

  auto row = [](const char* what, const Totals& t) {
    std::printf("%-34s %6d documents %8.1f MB %7.2f s %9.1f MB/s\n", what, t.documents, t.bytes / 1e6, t.seconds,
                t.seconds > 0 ? t.bytes / 1e6 / t.seconds : 0.0);
  };
  std::printf("bodies of %d generated e-mails (every %dth over 1 MB), processor time\n", o.EMails, o.LargeBodyEvery);
  row("RTF to HTML", rtf);
  row("HTML to text", html);
  row("yardstick: copying the bodies", copy);
  if (!extra.empty()) std::printf("%zu extra documents with their altered copies converted\n", extra.size());
  if (digest) std::printf("digest of every output: %016llx\n", static_cast<unsigned long long>(out.Hash()));
  return sink == 0 && o.EMails > 0 ? 1 : 0;
}
