// Bodies of the kinds the old mail product stored: RTF as its rich-edit
// control wrote it (font and colour tables, bold and coloured runs, a bullet
// list and a numbered list, a small table, umlauts and the euro sign as \'
// escapes), plain text and HTML, each grown to about the size asked for.
#include <string>

#include "sample_install/mail_messages.h"

namespace nv::sample {

namespace {

const char* const kRtfParagraphs[] = {
    "vielen Dank f\\'fcr Ihre Anfrage vom 12. M\\'e4rz. Der Preis betr\\'e4gt 1.250,00 \\'80 netto zzgl. "
    "Mehrwertsteuer.\\par\r\n",
    "\\cf1\\b Wichtig:\\cf0\\b0  die Lieferung erfolgt in KW 12 frei Haus an Ihr Lager in K\\'f6ln.\\par\r\n",
    "Bitte pr\\'fcfen Sie die beigef\\'fcgte \\i Auftragsbest\\'e4tigung\\i0  und geben Sie uns bis "
    "Freitag Bescheid.\\par\r\n",
    "{\\f1\\fs24 Gr\\'f6\\'dfere Mengen (ab 500 St\\'fcck) erhalten 3 % Rabatt.}\\par\r\n",
    "\\ul Hinweis\\ulnone : \\cf2 \\'c4nderungen\\cf0  vorbehalten, Preise in \\'80.\\par\r\n",
};

const char* const kPlainParagraphs[] = {
    "vielen Dank für Ihre Nachricht. Die Ware ist heute an Sie rausgegangen.\r\n",
    "Die Rechnung über 980,00 € liegt der Sendung bei.\r\n",
    "Bei Rückfragen erreichen Sie mich unter 0711 / 123456.\r\n",
    "Größere Bestellungen bitte bis Donnerstag, damit die Tour am Freitag klappt.\r\n",
};

const char* const kHtmlParagraphs[] = {
    "<p>vielen Dank für Ihre Bestellung. <b>Lieferzeit:</b> 3&nbsp;Tage.</p>\r\n",
    "<p style=\"color:#336699\">Der Gesamtbetrag beläuft sich auf 1.499,00 &euro;.</p>\r\n",
    "<ul><li>Artikel A-100</li><li>Artikel B-200 (Übergröße)</li></ul>\r\n",
    "<table border=1><tr><td>Menge</td><td>Preis</td></tr><tr><td>10</td><td>9,90 €</td></tr></table>\r\n",
};

template <size_t N>
void Grow(std::string& out, const char* const (&parts)[N], int seed, size_t bytes) {
  size_t i = static_cast<size_t>(seed < 0 ? -seed : seed);
  do out += parts[i++ % N];
  while (out.size() < bytes);
}

}  // namespace

std::string SampleRtfBody(int seed, size_t bytes) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
      "\\viewkind4\\uc1\\pard\\f0\\fs20 Sehr geehrte Damen und Herren,\\par\r\n\\par\r\n";
  const size_t tail = 900;
  Grow(rtf, kRtfParagraphs, seed, bytes > tail ? bytes - tail : 0);
  rtf +=
      "{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'b7}}\\fi-720\\li720 "
      "Schrauben M6 verzinkt\\par\r\n"
      "{\\pntext\\f2\\'b7\\tab}Unterlegscheiben\\par\r\n"
      "\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"
      "\\fi-360\\li360 Angebot pr\\'fcfen\\par\r\n"
      "{\\pntext\\f0 2.\\tab}Auftrag erteilen\\par\r\n"
      "\\pard\\par\r\n"
      "\\trowd\\trgaph70\\cellx2500\\cellx5000\\intbl Artikel\\cell Preis\\cell\\row\r\n"
      "\\trowd\\trgaph70\\cellx2500\\cellx5000\\intbl Stra\\'dfenbesen\\cell 12,50 \\'80\\cell\\row\r\n"
      "\\pard Mit freundlichen Gr\\'fc\\'dfen\\par\r\n\\b M\\'fcller & S\\'f6hne GmbH\\b0\\par\r\n}\r\n";
  return rtf;
}

std::string SamplePlainBody(int seed, size_t bytes) {
  std::string text = "Hallo Herr Köhler,\r\n\r\n";
  Grow(text, kPlainParagraphs, seed, bytes);
  text += "\r\nViele Grüße\r\nJutta Schäfer";
  return text;
}

std::string SampleHtmlBody(int seed, size_t bytes) {
  std::string html =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
      "<title>Bestellung</title></head><body>\r\n<p>Sehr geehrte Frau Groß,</p>\r\n";
  Grow(html, kHtmlParagraphs, seed, bytes);
  html += "<p>Mit freundlichen Grüßen<br>Ihr Vertriebsteam</p>\r\n</body></html>";
  return html;
}

}  // namespace nv::sample
