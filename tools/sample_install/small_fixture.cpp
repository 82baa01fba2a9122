// The small installation, record by record. Old numbers stay below 1000.
// Numbers are stored right-aligned to 8 characters ("     101") except where
// a comment says otherwise; referencing tables use both forms. Text is UTF-8
// here and windows-1252 in the tables.
//
// What each record is for is noted beside it; "->" gives the outcome the
// import rules lead to.
#include "sample_install/small_fixture.h"

namespace nv::sample {

namespace {

SmallFixture Build() {
  SmallFixture f;

  // ---- "Mitarbei.db" (ART "M") -------------------------------------------
  f.Employees = {
      {.Nr = "       1", .Kuerzel = "HM", .Gruppe = "Vertrieb", .Seit = {1998, 4, 1}, .Anrede = "Herr",
       .Vorname = "Hans", .Name = "Meier", .Briefanrede = "Lieber Hans,", .Strasse = "Lindenstraße 4",
       .Land = "Deutschland", .Plz = "70173", .Ort = "Stuttgart", .Telefon1 = "+49 (0)711 / 555 12-10",
       .EMail = "H.Meier@Muster-Handel.DE", .Provision = 2.5,
       .Bemerkung = "Außendienst Süd\r\nFirmenwagen S-MH 1234"},
      // Stored unaligned: a customer's "VertreterNr" of "       2" does not find her.
      {.Nr = "2", .Kuerzel = "JS", .Seit = {}, .Anrede = "Frau", .Vorname = "Dr. Jutta", .Name = "Schäfer",
       .Ort = "Esslingen", .Telefon1 = "0711 3456789"},
      // Empty number: skipped.
      {.Nr = "", .Kuerzel = "XX", .Anrede = "Herr", .Vorname = "Ohne", .Name = "Nummer"},
  };

  // ---- "Kunden.db" (ART "K") ---------------------------------------------
  f.Customers = {
      // "Herr Prof. Dr." -> ANREDE "Herr", TITEL "Prof. Dr."; groups "VIP" then "kunden" (the
      // repeated name counts once, at its last occurrence); flags "J", "j"->"N", NULL->"N",
      // "N", "X"->"N"; representative "1" finds employee "       1"; delivery address 105
      // in the second pass; the memo goes to the blob file.
      {.Nr = "     101", .Gruppe = "Kunden;VIP; kunden", .Seit = {2001, 3, 15}, .Anrede = "Herr Prof. Dr.",
       .Vorname = "Klaus", .Name = "Müller", .Briefanrede = "Sehr geehrter Herr Prof. Dr. Müller,",
       .Strasse = "Königstraße 12", .Land = "Deutschland", .Plz = "70173", .Ort = "Stuttgart",
       .Telefon1 = "+49 (0)711 / 23 45-67", .Telefon2 = "0171 1234567", .Telefon3 = "",
       .Fax = "+49 711 2345699", .EMail = "K.Mueller@Mueller-Bau.DE", .Internet = "www.mueller-bau.de",
       .Bank = "Kreissparkasse Esslingen", .Blz = "61150020", .KontoNr = "123456789", .UStIdNr = "DE123456789",
       .Rabatt = 5.0, .Kreditlimit = 10000.0, .ZahlBedingungen = "14 Tage 2 % Skonto, 30 Tage netto",
       .Mahnsperre = "J", .Auftragssperre = "j", .Bankeinzug = "", .Serienbriefsperre = "N",
       .SerienEMailsperre = "X", .VertreterNr = "1", .NrZweitadresse = "105", .FreiFeld1 = "Stammkunde",
       .Bemerkung = "Rechnungen bitte nur per Post.\r\nAnsprechpartner für Reklamationen: Frau Müller.\r\n"
                    "Offener Rahmenvertrag über 25.000 € (Stand 12/2009), Lieferung frei Haus.",
       .GeaendertAm = {{2009, 12, 9}, 14, 30}},
      // Stored unaligned ("102"): contact person "102" belongs to it, "     102" does not.
      // First name "Dr. Anna" with "Frau" -> TITEL "Dr.", VORNAME "Anna". "SEIT" 31.12.1899 and
      // "GeaendertAm" in 1850 lie outside 1900..2500. "Lastschrift" in the terms.
      {.Nr = "102", .Gruppe = "VIP", .Seit = {1899, 12, 31}, .Anrede = "Frau", .Vorname = "Dr. Anna",
       .Name = "Groß", .Strasse = "Am Mühlbach 3", .Land = "Deutschland", .Plz = "80331", .Ort = "München",
       .Telefon1 = "089/1234567", .EMail = "anna.gross@t-online.de",
       .ZahlBedingungen = "Lastschrift 5 Tage nach Rechnungsdatum", .Bankeinzug = "J",
       .VertreterNr = "       2", .NrZweitadresse = "999", .GeaendertAm = {{1850, 1, 1}, 0, 0}},
      // "Firma" -> ANREDE empty. Group list with empty items and blanks. "SEIT" in 2999.
      // Unknown representative "99".
      {.Nr = "     103", .Gruppe = ";Händler;;Newsletter; ", .Seit = {2999, 12, 31}, .Anrede = "Firma",
       .Name = "Bäckerei Weiß GmbH & Co. KG", .Name2 = "Filiale Süd", .Strasse = "Hauptstraße 1",
       .Land = "Deutschland", .Plz = "50667", .Ort = "Köln", .Telefon1 = "(0221) 98 76 54",
       .Fax = "(0221) 98 76 55", .EMail = "INFO@BAECKEREI-WEISS.DE", .ZahlBedingungen = "Sofort ohne Abzug",
       .Mahnsperre = "N", .VertreterNr = "99"},
      // "Fa." with a title in the first name: ANREDE stays "Fa.", TITEL "Dr.", VORNAME "Klaus".
      // Group "Messe 2009" exists in no "Gruppen.DB" record.
      {.Nr = "     104", .Gruppe = "Messe 2009", .Seit = {2009, 2, 20}, .Anrede = "Fa.", .Vorname = "Dr. Klaus",
       .Name = "Schröder Elektrotechnik", .Strasse = "Industriestraße 40", .Land = "Deutschland",
       .Plz = "90402", .Ort = "Nürnberg", .Telefon1 = "+49 911 4455-0", .ZahlBedingungen = "30 Tage netto"},
      // Unknown salutation "Familie" with empty "Name2" -> NAME2 "Familie", ANREDE empty.
      // Delivery address of 101; group "kunden" in lower case only.
      {.Nr = "     105", .Gruppe = "kunden", .Seit = {2004, 6, 1}, .Anrede = "Familie",
       .Vorname = "Jürgen und Ines", .Name = "Jäger", .Strasse = "Gartenweg 7", .Land = "Deutschland",
       .Plz = "70176", .Ort = "Stuttgart", .Telefon1 = "0711 626262"},
      // Unknown salutation with "Name2" and "Name3" filled: stays in ANREDE. "Strasse" longer
      // than the target column (60).
      {.Nr = "     106", .Gruppe = "", .Seit = {2002, 1, 2}, .Anrede = "An die", .Name = "Gemeinde Öhringen",
       .Name2 = "Stadtverwaltung", .Name3 = "Hauptamt",
       .Strasse = "Verwaltungsgebäude am Marktplatz, Eingang B, Zimmer 217 (Poststelle)",
       .Land = "Deutschland", .Plz = "74613", .Ort = "Öhringen", .Telefon1 = "07941 68-0",
       .ZahlBedingungen = "Zahlung per Überweisung innerhalb 30 Tagen"},
      // "Herr Dr." -> ANREDE "Herr", TITEL "Dr.". "SEIT" NULL.
      {.Nr = "     107", .Gruppe = "Kunden", .Seit = {}, .Anrede = "Herr Dr.", .Vorname = "Peter", .Name = "Köhler",
       .Strasse = "Schillerplatz 9", .Land = "Deutschland", .Plz = "01067", .Ort = "Dresden",
       .Telefon1 = "+49 (0)351 / 44 55 66", .EMail = "p.koehler@example.de"},
      // First name in lower case "prof. dr. Eva" -> TITEL "Prof. Dr.", VORNAME "Eva".
      {.Nr = "     108", .Gruppe = "VIP;Kunden", .Seit = {2007, 11, 11}, .Anrede = "Frau", .Vorname = "prof. dr. Eva",
       .Name = "Weiß", .Strasse = "Universitätsstraße 1", .Land = "Deutschland", .Plz = "04109",
       .Ort = "Leipzig", .Telefon1 = "0341 97-0", .Telefon2 = "+49 (0)341 97-30000"},
      // Copied title kept: no title in salutation or first name, "Titel" "Dipl.-Ing.".
      {.Nr = "     109", .Gruppe = "Kunden", .Seit = {2008, 8, 8}, .Anrede = "Herr", .Titel = "Dipl.-Ing.",
       .Vorname = "Stefan", .Name = "Bäumer", .Strasse = "Zum Hafen 2", .Land = "Deutschland", .Plz = "28195",
       .Ort = "Bremen", .Telefon1 = "0421 123123", .ZahlBedingungen = "Per Lastschrift"},
      // "Mrs." with "Prof. Mary" -> ANREDE "Mrs.", TITEL "Prof.", VORNAME "Mary".
      {.Nr = "     110", .Gruppe = "Kunden", .Seit = {2009, 1, 5}, .Anrede = "Mrs.", .Vorname = "Prof. Mary",
       .Name = "O'Brien", .Strasse = "12 Merrion Square", .Land = "Irland", .Plz = "D02", .Ort = "Dublin",
       .Telefon1 = "+353 1 234 5678"},
      // Unknown salutation, "Name2" filled, "Name3" empty -> NAME3 "z. Hd.".
      {.Nr = "     111", .Seit = {2005, 5, 5}, .Anrede = "z. Hd.", .Name = "Hoffmann Logistik",
       .Name2 = "Abt. Einkauf", .Strasse = "Hafenstraße 20", .Land = "Deutschland", .Plz = "20095",
       .Ort = "Hamburg", .Telefon1 = "040 / 30 30 30"},
      // Blank and empty numbers: skipped.
      {.Nr = "      ", .Gruppe = "VIP", .Anrede = "Herr", .Vorname = "Leer", .Name = "Blanknummer"},
      {.Nr = "", .Gruppe = "VIP", .Anrede = "Frau", .Vorname = "Leer", .Name = "Ohnenummer"},
  };

  // ---- "Liefer.db" (ART "L") ---------------------------------------------
  f.Suppliers = {
      {.Nr = "     201", .Gruppe = "Lieferanten", .Seit = {1999, 9, 9}, .Anrede = "Firma",
       .Name = "Großhandel Nord GmbH", .Strasse = "Speicherstadt 5", .Land = "Deutschland", .Plz = "20457",
       .Ort = "Hamburg", .Telefon1 = "+49 (0)40 / 123 456-0", .EMail = "Bestellung@Grosshandel-Nord.de",
       .ZahlBedingungen = "30 Tage netto", .KundenNrBeiLfr = "K-4711"},
      // The same number as customer 101: contacts and contact persons of kind "L" belong here.
      {.Nr = "     101", .Gruppe = "Lieferanten", .Seit = {2003, 3, 3}, .Anrede = "Fa.",
       .Name = "Papier Schulze", .Strasse = "Papiermühlenweg 8", .Land = "Deutschland", .Plz = "33602",
       .Ort = "Bielefeld", .Telefon1 = "0521 7788-0", .ZahlBedingungen = "Lastschrift sofort",
       .Bankeinzug = "J"},
      // Stored unaligned; a customer group in a supplier's list.
      {.Nr = "203", .Gruppe = "Lieferanten;Kunden", .Seit = {2006, 6, 6}, .Anrede = "Herr", .Vorname = "Mehmet",
       .Name = "Öztürk", .Strasse = "Bahnhofstraße 17", .Land = "Deutschland", .Plz = "66111",
       .Ort = "Saarbrücken", .Telefon1 = "0681 / 90 90 90"},
  };

  // ---- "Ansprech.db", keyed (Art, Nr, LfdNr) ------------------------------
  f.ContactPersons = {
      {.Art = "K", .Nr = "     101", .LfdNr = 1, .Anrede = "Frau", .Vorname = "Sabine", .Name = "Müller",
       .Abteilung = "Einkauf", .Position = "Leiterin", .Telefon = "+49 (0)711 / 23 45-68",
       .Telefon2 = "0172 9876543", .Fax = "0711 2345699", .EMail = "S.Mueller@Mueller-Bau.DE",
       .Briefanrede = "Sehr geehrte Frau Müller,", .Geburtstag = {1965, 7, 14}, .FreiFeld01 = "Weihnachtskarte",
       .Serienbriefsperre = "N", .SerienEMailsperre = "J",
       .Bemerkung = "Bevorzugt Rückruf vormittags.\r\nSpricht Französisch; Budget 5.000 € pro Quartal."},
      {.Art = "K", .Nr = "     101", .LfdNr = 2, .Anrede = "Herr", .Vorname = "Thomas", .Name = "Berger",
       .Abteilung = "Buchhaltung", .Telefon = "0711 234560"},
      // Matches customer "102" as stored.
      {.Art = "K", .Nr = "102", .LfdNr = 1, .Anrede = "Herr", .Vorname = "Jörg", .Name = "Groß",
       .Position = "Geschäftsführer", .Telefon = "089/1234568", .EMail = "Joerg.Gross@T-Online.de",
       .Geburtstag = {1960, 2, 29}},
      // Aligned although the customer is stored "102": no address reads it.
      {.Art = "K", .Nr = "     102", .LfdNr = 1, .Anrede = "Herr", .Vorname = "Uwe", .Name = "Lorenz",
       .Telefon = "089/1234569"},
      {.Art = "K", .Nr = "     103", .LfdNr = 1, .Anrede = "Herr", .Vorname = "Ömer", .Name = "Yilmaz",
       .Abteilung = "Filiale Süd", .Position = "Filialleiter", .Telefon = "(0221) 98 76 50",
       .Briefanrede = "Sehr geehrter Herr Yilmaz,"},
      // Supplier 101, not customer 101.
      {.Art = "L", .Nr = "     101", .LfdNr = 1, .Anrede = "Frau", .Vorname = "Petra", .Name = "Schulze",
       .Position = "Inhaberin", .Telefon = "0521 7788-10", .EMail = "petra@papier-schulze.de"},
      {.Art = "M", .Nr = "       1", .LfdNr = 1, .Anrede = "Frau", .Vorname = "Ute", .Name = "Meier",
       .Position = "Ehefrau (Notfallkontakt)", .Telefon = "0711 555 99 99"},
      // No address with this number.
      {.Art = "K", .Nr = "     999", .LfdNr = 1, .Anrede = "Herr", .Vorname = "Niemand", .Name = "Verwaist"},
  };

  // ---- "Gruppen.DB", keyed by "KurzBez" -----------------------------------
  // Not listed here, so created with KURZBEZ only: "kunden", "Messe 2009", "Weihnachtskarte".
  f.Groups = {
      {.KurzBez = "Händler", .Bezeichnung = "Wiederverkäufer", .Bemerkung = "Rabattstaffel B\r\nab 500 € Umsatz"},
      {.KurzBez = "Kunden", .Bezeichnung = "Alle Kunden"},
      {.KurzBez = "Lieferanten", .Bezeichnung = "Lieferanten und Dienstleister"},
      {.KurzBez = "Newsletter", .Bezeichnung = "Empfänger des Newsletters"},
      // Used only by "GrZuord.DB": created there with these details.
      {.KurzBez = "Presse", .Bezeichnung = "Pressekontakte"},
      {.KurzBez = "Vertrieb", .Bezeichnung = "Außendienst"},
      {.KurzBez = "VIP", .Bezeichnung = "Besonders wichtige Kunden",
       .Bemerkung = "Persönliche Betreuung durch die Geschäftsleitung.\r\nGeburtstagskarte und Jahresgeschenk."},
  };

  // ---- "GrZuord.DB", in this order ----------------------------------------
  f.GroupAssignments = {
      {.Nr = "     101", .Gruppe = "VIP", .Zuordnungsdatum = {2005, 1, 10}},  // already from the list
      {.Nr = "101", .Gruppe = "VIP", .Zuordnungsdatum = {2005, 1, 10}},       // the same, unaligned
      {.Nr = "102", .Gruppe = "Newsletter", .Zuordnungsdatum = {2006, 2, 1}},  // customer stored "102"
      {.Nr = "     103", .Gruppe = "Weihnachtskarte", .Zuordnungsdatum = {}},  // new group, no date
      {.Nr = "     107", .Gruppe = "Presse", .Zuordnungsdatum = {2007, 6, 1}},  // details from "Gruppen.DB"
      {.Nr = "     999", .Gruppe = "VIP", .Zuordnungsdatum = {2007, 6, 2}},     // unknown customer
      {.Nr = "     108", .Gruppe = "   ", .Zuordnungsdatum = {2008, 1, 1}},     // blank group
      {.Nr = "     108", .Gruppe = "Newsletter", .Zuordnungsdatum = {2010, 2, 3}},
  };

  // ---- "Kunlief.db", in this order ----------------------------------------
  f.DeliveryLinks = {
      {.Kundennr = "     101", .NrZweitAdresse = "     105"},
      {.Kundennr = "101", .NrZweitAdresse = "105"},  // the same link, unaligned
      {.Kundennr = "     103", .NrZweitAdresse = "     999"},  // unknown delivery address
      {.Kundennr = "     104", .NrZweitAdresse = ""},
      {.Kundennr = "     108", .NrZweitAdresse = "     107"},
  };

  // ---- "Kontakte.db", keyed (Art, Nr, ID) ---------------------------------
  f.Contacts = {
      {.Art = "K", .Nr = "     101", .Id = 1, .Datum = {2009, 3, 2}, .MinuteOfDay = 10 * 60 + 15,
       .Name = "Müller, Klaus", .KontaktArt = "Telefonat", .Betreff = "Rückfrage Angebot Nr. 4711",
       .Erledigt = "J", .Bemerkung = "Preis 1.250 € netto\r\nLieferung KW 12"},
      {.Art = "K", .Nr = "     101", .Id = 2, .Datum = {2009, 3, 5}, .MinuteOfDay = {},
       .Name = "Müller, Klaus", .KontaktArt = "Besuch", .Betreff = "Vorführung"},
      {.Art = "K", .Nr = "101", .Id = 3, .Datum = {2009, 3, 9}, .MinuteOfDay = 16 * 60,
       .Name = "Müller, Klaus", .KontaktArt = "Brief", .Betreff = "Auftragsbestätigung"},
      {.Art = "L", .Nr = "     101", .Id = 4, .Datum = {2009, 4, 1}, .MinuteOfDay = 9 * 60,
       .Name = "Papier Schulze", .KontaktArt = "Bestellung", .Betreff = "Kopierpapier 50 Kartons"},
      {.Art = "l", .Nr = "     101", .Id = 5, .Datum = {2009, 4, 2}, .MinuteOfDay = 9 * 60,
       .Name = "Papier Schulze", .KontaktArt = "Telefonat", .Betreff = "Liefertermin"},  // no address
      {.Art = "M", .Nr = "       1", .Id = 6, .Datum = {2009, 4, 3}, .MinuteOfDay = 8 * 60 + 30,
       .Name = "Meier, Hans", .KontaktArt = "Besprechung", .Betreff = "Tourenplanung"},
      {.Art = "X", .Nr = "     101", .Id = 7, .Datum = {2009, 4, 4}, .MinuteOfDay = 12 * 60,
       .Name = "Unbekannte Art", .KontaktArt = "Notiz", .Betreff = "Art X"},  // no address
      // Two identical contacts without number: both arrive in an empty target.
      {.Art = "K", .Nr = "", .Id = 8, .Datum = {2009, 5, 5}, .MinuteOfDay = 11 * 60,
       .Name = "Interessent Neumann", .KontaktArt = "E-Mail", .Betreff = "Prospektanfrage"},
      {.Art = "K", .Nr = "", .Id = 9, .Datum = {2009, 5, 5}, .MinuteOfDay = 11 * 60,
       .Name = "Interessent Neumann", .KontaktArt = "E-Mail", .Betreff = "Prospektanfrage"},
      // Unknown customer: imported without address.
      {.Art = "K", .Nr = "     998", .Id = 10, .Datum = {2009, 6, 1}, .MinuteOfDay = 15 * 60 + 45,
       .Name = "Altkunde Braun", .KontaktArt = "Telefonat", .Betreff = "Reklamation"},
  };

  // ---- "ArtGrup.db", in this order ----------------------------------------
  f.ArticleGroups = {
      {.Gruppe = "Werkzeug", .Bezeichnung = "Handwerkzeug"},
      {.Gruppe = "Elektro", .Bezeichnung = "Elektrobedarf"},
      {.Gruppe = "", .Bezeichnung = "Ohne Namen"},  // skipped, not counted
      {.Gruppe = "Büro", .Bezeichnung = "Büromaterial"},
  };

  // ---- "Artikel.db", keyed by "Artikelnr" ---------------------------------
  // Not in "ArtGrup.db": "Kabel" (made by the article step, once).
  f.Articles = {
      // -> ARTIKELNR 18 blanks + "42"; group "Werkzeug" despite the case; supplier 201 with a
      // supplier price of 12.5; opening booking -3; "j" -> "N"; takes over its bill of
      // materials: HAUPTARTIKELUEBERNEHMEN "N", STUECKLISTEPREISEUEBERN "J",
      // HAUPTARTIKELPREISEUEBERN as copied ("N"); heads bill-of-materials lines -> STUECKLISTE
      // "J"; last purchase order 5001.
      {.Artikelnr = "42", .Bezeichnung = "Hammer 500 g", .Einheit = "Stk", .Gruppe = "werkzeug",
       .LieferantNr = "201", .LetzteBestellungNr = "5001", .EKPreis = 12.5, .VKPreis = 19.9, .Steuersatz = "1",
       .Bestand = -3, .Mindestbestand = 10, .BestandFuehren = "J", .PassiverArtikel = "j", .UmsatzFuehren = "J",
       .Stueckliste = "N", .StuecklisteUebernehmen = "J", .HauptartikelPreiseUebern = "N",
       .Langtext = "Schlosserhammer mit Eschenstiel, 500 g.\r\nDIN 1041, Kopf gehärtet."},
      // -> group "Kabel" made (trimmed); stock 0: no booking; heads no line: STUECKLISTE stays
      // "J"; HAUPTARTIKELPREISEUEBERN "N" -> "J"; "10001" is a sales document only.
      {.Artikelnr = "A-100", .Bezeichnung = "Kabeltrommel 25 m", .Einheit = "Stk", .Gruppe = " Kabel ",
       .LetzteBestellungNr = "10001", .EKPreis = 30, .VKPreis = 49.9, .Steuersatz = "1", .Bestand = 0,
       .BestandFuehren = "J", .PassiverArtikel = "J", .Stueckliste = "J", .StuecklisteUebernehmen = "N",
       .HauptartikelPreiseUebern = "N"},
      // -> group "Kabel" found again; unknown supplier: no supplier price; no stock kept: no
      // booking; STUECKLISTE stays "N"; unknown last order.
      {.Artikelnr = "K-7", .Bezeichnung = "Kabelbinder 200 mm (100 Stück)", .Einheit = "Pck", .Gruppe = "KABEL",
       .LieferantNr = "999", .LetzteBestellungNr = "9999", .EKPreis = 1.2, .VKPreis = 2.95, .Bestand = 5,
       .BestandFuehren = "N", .UmsatzFuehren = "J", .Stueckliste = "N"},
      // -> ARTIKELNR 16 blanks + "1001"; no group; supplier 201 with an empty supplier price;
      // booking 2.5; STUECKLISTE "J" through its line; last purchase order "10002" (a purchase
      // document of the same number as a sales document).
      {.Artikelnr = "1001", .Bezeichnung = "Werkzeugkoffer komplett", .Einheit = "Stk",
       .LieferantNr = "     201", .LetzteBestellungNr = "10002", .VKPreis = 249, .Bestand = 2.5,
       .BestandFuehren = "J", .UmsatzFuehren = "J"},
      // Blank number: skipped, counted.
      {.Artikelnr = "  ", .Bezeichnung = "Ohne Nummer", .Gruppe = "Elektro"},
  };

  // ---- "KunPreis.db", keyed (Kundennr, Artikelnr, VKabMen) -----------------
  f.CustomerPrices = {
      {.Kundennr = "     101", .Artikelnr = "42", .VKabMen = 1, .VK = 11.0, .ArtikelSperre = "j"},  // -> "N"
      {.Kundennr = "     105", .Artikelnr = "42", .VKabMen = 10, .VK = 10.0, .Rabatt = 2.5, .ArtikelSperre = "J"},
      {.Kundennr = "     999", .Artikelnr = "42", .VKabMen = 1, .VK = 9.0},  // unknown customer: dropped, counted
      {.Kundennr = "     101", .Artikelnr = "1001", .VKabMen = 5, .VK = 99.5, .ArtikelSperre = "N"},
      {.Kundennr = "     101", .Artikelnr = "4711", .VKabMen = 1, .VK = 1.0},  // no such article: never read
  };

  // ---- "Artstlst.db", keyed (OArtikelNr, LfdNr) -----------------------------
  // "LfdNr" matches the target's key column; the drawn keys stay.
  f.BillsOfMaterials = {
      {.OArtikelNr = "42", .LfdNr = 1, .ArtikelNr = "K-7", .Menge = 2, .Sortierung = 1},
      {.OArtikelNr = "42", .LfdNr = 2, .ArtikelNr = "A-100", .Menge = 1.5, .Sortierung = 2},
      {.OArtikelNr = "42", .LfdNr = 3, .ArtikelNr = "4711", .Menge = 1, .Sortierung = 3},  // unknown component
      {.OArtikelNr = "0815", .LfdNr = 1, .ArtikelNr = "K-7", .Menge = 1, .Sortierung = 1},  // unknown main article
      {.OArtikelNr = "1001", .LfdNr = 1, .ArtikelNr = "42", .Menge = 3, .Sortierung = 1},
  };

  // ---- "Auftrag.db", keyed by "Auftragnr" ----------------------------------
  f.SalesDocuments = {
      // 1 January 2021: JAHR 2021, MONAT 1, WOCHE 53, QUARTAL 1. AUFTRAGART 0 with ATRTYP2 and
      // ATRTYP4 -> 4. Customer 101 replaces the copied name and address; ANREDE stays as
      // copied. Its own number as origin; continued into 10003 (second pass).
      {.Auftragnr = "10001", .Datum = {2021, 1, 1}, .AuftragArt = 0, .AtrTyp2 = "J", .AtrTyp4 = "J",
       .Kundennr = "101", .NrZweitAdresse = "105", .Vertreternr = "1", .UrsprungNr = "10001",
       .FortgefuehrtNr = "10003", .Anrede = "Herrn", .Vorname = "Alt", .Name = "Alter Name", .Name2 = "Alter Zusatz",
       .Strasse = "Alte Straße 1", .Land = "Deutschland", .Plz = "99999", .Ort = "Altstadt",
       .ZahlBedingungen = "14 Tage 2 % Skonto, 30 Tage netto", .Endbetrag = 119.0, .SammelRechnung = "j",
       .OPAngelegt = "J", .Erledigt = "1", .AlsBezahltGebucht = "J", .ProvisionFest = "N",
       .ProvisionBezahlt = "x", .Bemerkung = "Lieferung frei Haus.\r\nRabatt 5 € gewährt."},
      // 31 December 2020: WOCHE 53 of 2020. No AUFTRAGART, no ATRTYP -> 1. Unknown customer:
      // the copied name stays. "J" in ERLEDIGT -> "N".
      {.Auftragnr = "10002", .Datum = {2020, 12, 31}, .Kundennr = "999", .Name = "Laufkunde", .Ort = "Köln",
       .Endbetrag = 23.8, .Erledigt = "J"},
      // 15 March: QUARTAL 1, MONAT 3, WOCHE 11. AUFTRAGART 3 stays whatever its ATRTYP. Origin
      // 10001 (second pass).
      {.Auftragnr = "10003", .Datum = {2021, 3, 15}, .AuftragArt = 3, .AtrTyp5 = "J", .Kundennr = "     103",
       .UrsprungNr = "10001", .Endbetrag = 59.5, .Gebucht = "J", .Erledigt = "0"},
      // No date: JAHR 1899, MONAT 12, WOCHE 52, QUARTAL 4. ATRTYP3 and ATRTYP6 -> 6. Origin is
      // a later document.
      {.Auftragnr = "10004", .Datum = {}, .AtrTyp3 = "J", .AtrTyp6 = "J", .UrsprungNr = "10005"},
      // 30 December 2024: WOCHE 1 (of 2025), JAHR 2024. AUFTRAGART 9 stays. Its own number as
      // origin; "continued" into a purchase document number: no sales document, no link.
      {.Auftragnr = "10005", .Datum = {2024, 12, 30}, .AuftragArt = 9, .Kundennr = "     108",
       .UrsprungNr = "10005", .FortgefuehrtNr = "5001"},
      // 1850: DATUM is not copied, the calendar columns still follow the date (WOCHE 24).
      {.Auftragnr = "10006", .Datum = {1850, 6, 15}, .AuftragArt = 5},
      // Blank number: skipped (counted); its positions are never read.
      {.Auftragnr = "  ", .Datum = {2021, 1, 1}, .AuftragArt = 4, .Name = "Ohne Nummer"},
  };

  // ---- "AtrPos.db", keyed (Auftragnr, LfdNr) ---------------------------------
  f.SalesPositions = {
      {.Auftragnr = "10001", .LfdNr = 1, .Pos = 1, .Artikelnr = "42", .Bezeichnung = "Hammer 500 g", .Menge = 2,
       .Einheit = "Stk", .Einzelpreis = 19.9, .Gesamtpreis = 39.8, .Steuersatz = "1"},
      {.Auftragnr = "10001", .LfdNr = 2, .Pos = 2, .Bezeichnung = "#ZWB"},  // -> "ZSB"
      {.Auftragnr = "10001", .LfdNr = 3, .Bezeichnung = "#zs"},  // no POS -> 0; lower case -> "Pos"
      {.Auftragnr = "10001", .LfdNr = 4, .Pos = 4, .Artikelnr = "4711", .Bezeichnung = "Unbekannter Artikel",
       .Menge = 1, .Einzelpreis = 5},  // aligned number kept, no article key
      {.Auftragnr = "10001", .LfdNr = 5, .Pos = 5, .Artikelnr = "A-100", .Bezeichnung = "Kabeltrommel 25 m",
       .Menge = 1, .Einzelpreis = 49.9},
      {.Auftragnr = "10002", .LfdNr = 1, .Pos = 1, .Bezeichnung = "#Z"},      // -> "ZS"
      {.Auftragnr = "10002", .LfdNr = 2, .Pos = 2, .Bezeichnung = "#ZS"},     // -> "ZS"
      {.Auftragnr = "10002", .LfdNr = 3, .Pos = 3, .Bezeichnung = "#ZSumme"},  // -> "Pos"
      {.Auftragnr = "10002", .LfdNr = 4, .Pos = 4, .Bezeichnung = "#zwb"},     // -> "Pos"
      {.Auftragnr = "99999", .LfdNr = 1, .Pos = 1, .Artikelnr = "42", .Bezeichnung = "Ohne Beleg"},  // no header
  };

  // ---- "Bestell.db", keyed by "Auftragnr" ----------------------------------
  f.PurchaseDocuments = {
      // The same number as sales document 10002; 5003 names it as origin.
      {.Auftragnr = "10002", .Datum = {2021, 6, 1}, .AuftragArt = 1, .Kundennr = "203", .Name = "Öztürk"},
      // 3 January 2021 (a Sunday): WOCHE 53, JAHR 2021. AUFTRAGART 2 stays. Supplier 201;
      // "NrZweitAdresse" is not read for purchases. Origin 10001 is a sales document only.
      {.Auftragnr = "5001", .Datum = {2021, 1, 3}, .AuftragArt = 2, .Kundennr = "201", .NrZweitAdresse = "105",
       .Vertreternr = "1", .UrsprungNr = "10001", .FortgefuehrtNr = "5002", .Endbetrag = 250, .Erledigt = "1"},
      // AUFTRAGART 3 -> 4. Partner 101 is the supplier of that number, not the customer.
      {.Auftragnr = "5002", .Datum = {2021, 2, 1}, .AuftragArt = 3, .Kundennr = "101", .UrsprungNr = "5001"},
      // AUFTRAGART 4 -> 5; origin "10002" -> the purchase document, not the sales one.
      {.Auftragnr = "5003", .Datum = {2021, 6, 30}, .AuftragArt = 4, .UrsprungNr = "10002"},
  };

  // ---- "BestPos.db", keyed (Auftragnr, LfdNr) --------------------------------
  f.PurchasePositions = {
      {.Auftragnr = "10002", .LfdNr = 1, .Pos = 1, .Artikelnr = "1001", .Bezeichnung = "Werkzeugkoffer komplett",
       .Menge = 2, .Einzelpreis = 180},
      {.Auftragnr = "5001", .LfdNr = 1, .Pos = 1, .Artikelnr = "42", .Bezeichnung = "Hammer 500 g", .Menge = 20,
       .Einzelpreis = 12.5},
      {.Auftragnr = "5001", .LfdNr = 2, .Pos = 2, .Artikelnr = "K-7", .Bezeichnung = "Kabelbinder", .Menge = 10,
       .Einzelpreis = 1.2},
      {.Auftragnr = "5002", .LfdNr = 1, .Pos = 1, .Artikelnr = "A-100", .Bezeichnung = "Kabeltrommel 25 m",
       .Menge = 5, .Einzelpreis = 30},
  };
  return f;
}

}  // namespace

const SmallFixture& Small() {
  static const SmallFixture fixture = Build();
  return fixture;
}

}  // namespace nv::sample
